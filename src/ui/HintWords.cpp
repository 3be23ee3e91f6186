/*
 * Rewrites the tutorial's labels to suit the input device in use. On each frame of the tutorial
 * onUpdate asks KeyGestures for the device, and say fills the six gesture labels on the first pass
 * and after each change of device. The collecting hint is handled apart, on each frame that it
 * shows, because it depends on where the orbs are, which orbSide works out. All label writes go
 * through put, so a label that is null or already right is left alone.
 */
#include "ui/HintWords.h"

#include <cctype>
#include <cmath>
#include <string>

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/Coin.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/TextLabel.h"
#include "player/Bird.h"

namespace deepfall {

namespace {

// The hints as touch (and the mouse) and a controller name them; the keyboard's name the keys
// the player has bound (HintWords::say).
constexpr const char* kDodgeTouch = "Tilt \u2190 \u2192 to dodge the rock";
constexpr const char* kDodgeKeys = "Steer with \u2190 \u2192 to dodge the rock";
constexpr const char* kDodgePad = "Steer with the stick to dodge the rock";
constexpr const char* kSwipeTouch = "\u2190  swipe  \u2192";
constexpr const char* kSwipePad = "\u2190  shoulder buttons  \u2192";
constexpr const char* kDashTouch = "Swipe to dodge";
constexpr const char* kDashPad = "Dash with a shoulder button";
constexpr const char* kHoldTouch = "Hold for speed";
constexpr const char* kHoldPad = "Hold the bottom button for speed";
constexpr const char* kPressTouch = "Press here \u2193";
constexpr const char* kPressPad = "Bottom face button";
constexpr const char* kPowerTouch = "Double tap for power";
constexpr const char* kPowerPad = "Left face button for power";
constexpr const char* kCollect = "Collect orbs";

// A key as its cap reads: "z" is Z, "space" is Space.
std::string cap(const std::string& key) {
  std::string s = key;
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  // An empty name stays empty.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Sideways distance from the character below which an orb counts as in its lane.
constexpr float kInLane = 0.6f;

void put(df::TextLabel* label, const std::string& text) {
  // The collecting hint comes through here every frame; comparing first keeps an unchanged text
  // from being set again.
  if (label && label->text() != text) label->setText(text);
}

}  // namespace

void HintWords::say(df::KeyGestures::Device device) {
  using D = df::KeyGestures::Device;
  using B = df::KeyGestures::Bound;
  const df::KeyGestures& keys = engine().keyGestures();
  auto key = [&keys](B action) { return cap(keys.keyFor(action)); };
  switch (device) {
    case D::Touch:
      put(dodgeHint, kDodgeTouch);
      put(SwipeArrow, kSwipeTouch);
      put(TapDodgeTxt, kDashTouch);
      put(HoldForSpeed, kHoldTouch);
      put(pressScreenTut, kPressTouch);
      put(DoubleForPower, kPowerTouch);
      break;
    case D::Keyboard:
      put(dodgeHint, kDodgeKeys);
      // With the dashes bound to "z" and "x" the label shows Z beside the left arrow and X beside
      // the right one.
      put(SwipeArrow, "\u2190  " + key(B::DashLeft) + "     " + key(B::DashRight) + "  \u2192");
      put(TapDodgeTxt, "Dash with " + key(B::DashLeft) + " or " + key(B::DashRight));
      put(HoldForSpeed, "Hold " + key(B::Hold) + " for speed");
      put(pressScreenTut, key(B::Hold) + ", or \u2193");
      put(DoubleForPower, "Press " + key(B::Smash) + " for power");
      break;
    case D::Controller:
      put(dodgeHint, kDodgePad);
      put(SwipeArrow, kSwipePad);
      put(TapDodgeTxt, kDashPad);
      put(HoldForSpeed, kHoldPad);
      put(pressScreenTut, kPressPad);
      put(DoubleForPower, kPowerPad);
      break;
  }
}

int HintWords::orbSide() const {
  const float x = bd->transform().position().x;
  float nearest = 0;
  bool found = false;
  for (df::Component* c : scene().components()) {
    auto* coin = dynamic_cast<Coin*>(c);
    // Skips coins that are switched off, and those whose object carries another tag.
    if (!coin || !coin->isActiveAndEnabled() || !coin->gameObject().compareTag(tag::kCoin)) continue;
    const float dx = coin->transform().position().x - x;
    // The first orb is taken whatever its distance, since no orb could beat the starting value of
    // 0. Only the sideways distance counts; height is ignored.
    if (!found || std::abs(dx) < std::abs(nearest)) nearest = dx;
    found = true;
  }
  // With the character at x = 1 and orbs at 0.2 and 2.5, the offsets are -0.8 and 1.5. The nearest
  // is -0.8, outside the lane of 0.6, so the result is -1.
  return !found || std::abs(nearest) < kInLane ? 0 : nearest < 0 ? -1 : 1;
}

void HintWords::onUpdate() {
  if (!gm->tutRunning) return;
  const df::KeyGestures::Device device = engine().keyGestures().device();
  // device_ starts as Touch, so without said_ a player who begins on touch would not get the
  // labels filled.
  if (!said_ || device != device_) say(device);
  said_ = true;
  device_ = device;
  // orbSide walks through every component of the scene, so it runs only while its hint can be
  // seen.
  if (!Collect || !Collect->gameObject().activeInHierarchy()) return;
  const int side = orbSide();
  put(Collect, side < 0 ? "\u2190 Collect orbs" : side > 0 ? "Collect orbs \u2192" : kCollect);
}

const df::FieldTable& HintWords::fields() const {
  static const df::FieldTable table{
      {"bd", &HintWords::bd},
      {"gm", &HintWords::gm},
  };
  return table;
}

}  // namespace deepfall
