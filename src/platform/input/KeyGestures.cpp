#include "platform/input/KeyGestures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/KeyPositions.h"
#include "platform/interface/Button.h"
#include "platform/interface/FocusNavigator.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/presentation/Camera.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceScreens.h"

namespace df {

namespace {

// A key's swipe goes this many times the threshold, clearly a swipe however it is measured.
constexpr float kSwipeReach = 4;
// Below this the steering lean counts as level.
constexpr float kLevel = 1e-3f;

const Camera* sceneCamera(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* camera = dynamic_cast<Camera*>(c); camera && camera->isActiveAndEnabled()) return camera;
  return nullptr;
}

}  // namespace

std::string_view KeyGestures::defaultKey(Bound action) {
  static constexpr std::array<std::string_view, kBoundCount> defaults{"a", "d", "z", "x", "c", "space", "escape"};
  return defaults[static_cast<std::size_t>(action)];
}

std::array<std::string, KeyGestures::kBoundCount> KeyGestures::defaultKeys() {
  std::array<std::string, kBoundCount> keys;
  for (std::size_t i = 0; i < kBoundCount; ++i) keys[i] = std::string(defaultKey(static_cast<Bound>(i)));
  return keys;
}

void KeyGestures::bind(Bound action, const std::string& key) {
  std::string& mine = keys_[static_cast<std::size_t>(action)];
  for (std::string& other : keys_)
    if (&other != &mine && other == key) other = mine;
  mine = key;
  // A steering key held while the keys change would never be let go.
  steeringLeft_.clear();
  steeringRight_.clear();
}

void KeyGestures::resetKeys() {
  keys_ = defaultKeys();
  steeringLeft_.clear();
  steeringRight_.clear();
}

void KeyGestures::listen(Bound action, std::function<void(bool bound)> done) {
  listeningFor_ = action;
  done_ = std::move(done);
}

KeyGestures::Action KeyGestures::actionOf(std::string_view name, bool focused) const {
  struct Meaning {
    Action running, focused;
  };
  using A = Action;
  // The keys that stay where they are: the menus' and the controller's.
  static const std::map<std::string_view, Meaning> fixed{
      {"pad-left-shoulder", {A::DashLeft, A::DashLeft}},
      {"pad-right-shoulder", {A::DashRight, A::DashRight}},
      {"pad-west", {A::Smash, A::Smash}},
      {"down", {A::Hold, A::Down}},
      {"pad-south", {A::Hold, A::Press}},
      {"return", {A::None, A::Press}},
      {"escape", {A::Back, A::Back}},
      {"pad-start", {A::Back, A::Back}},
      {"pad-east", {A::Back, A::Back}},
      {"up", {A::None, A::Up}},
      {"left", {A::SteerLeft, A::Left}},
      {"right", {A::SteerRight, A::Right}},
      {"tab", {A::None, A::Next}},
      {"pad-up", {A::None, A::Up}},
      {"pad-down", {A::None, A::Down}},
      {"pad-left", {A::None, A::Left}},
      {"pad-right", {A::None, A::Right}},
      {"stick-up", {A::None, A::Up}},
      {"stick-down", {A::None, A::Down}},
      {"stick-left", {A::None, A::Left}},
      {"stick-right", {A::None, A::Right}},
  };
  auto found = fixed.find(name);
  // On a menu its own keys come first, whatever the player bound to them.
  if (focused && found != fixed.end() && found->second.focused != A::None) return found->second.focused;
  static constexpr Action kBoundActions[kBoundCount] = {A::SteerLeft, A::SteerRight, A::DashLeft, A::DashRight,
                                                        A::Smash,     A::Hold,       A::Back};
  for (std::size_t i = 0; i < kBoundCount; ++i)
    if (keys_[i] == name) return kBoundActions[i];
  if (found == fixed.end()) return A::None;
  return focused ? found->second.focused : found->second.running;
}

void KeyGestures::aimAt(std::string tag, float swipeThreshold) {
  aimTag_ = std::move(tag);
  swipeThreshold_ = swipeThreshold;
}

void KeyGestures::forget() {
  waiting_.clear();
  steps_.clear();
}

void KeyGestures::frame(Engine& engine) {
  Scene* scene = engine.activeScene();
  if (!scene) return;
  const std::vector<Input::KeyEvent>& events = engine.input().keyEvents();
  FocusNavigator& focus = engine.focus();
  // A touch that begins, not one a key makes below, says the player touches.
  const Input& input = engine.input();
  if (input.touchCount() > 0 && input.getTouch(0).phase == TouchPhase::Began) device_ = Device::Touch;
  for (const Input::KeyEvent& e : events) {
    // A key chosen on the settings screen is bound, not worked.
    if (done_ && e.down && (e.name == "escape" || keypositions::usageOf(e.name))) {
      const bool bound = e.name != "escape";
      if (bound) bind(listeningFor_, e.name);
      std::function<void(bool)> done = std::move(done_);
      done_ = nullptr;
      done(bound);
      continue;
    }
    if (e.down)
      device_ = e.name.rfind("pad-", 0) == 0 || e.name.rfind("stick-", 0) == 0 ? Device::Controller : Device::Keyboard;
    // Steering follows the keys held, whatever has focus: a menu's arrow that moved the focus
    // also leans, as it did, which nothing on a menu reads.
    const Action steering = actionOf(e.name, false);
    if (steering == Action::SteerLeft || steering == Action::SteerRight) {
      std::set<std::string>& side = steering == Action::SteerLeft ? steeringLeft_ : steeringRight_;
      if (e.down)
        side.insert(e.name);
      else
        side.erase(e.name);
    }
    // A key let go does what its press did: only a hold key that held lets go.
    if (!e.down) {
      hold(*scene, e.name, false);
      continue;
    }
    // What has focus is looked at afresh for every key: the key before may have changed the screen.
    switch (actionOf(e.name, focus.active(engine))) {
      case Action::Hold:
        hold(*scene, e.name, true);
        break;
      case Action::Back:
        back(engine, *scene);
        break;
      case Action::Press:
        focus.press(engine);
        break;
      case Action::Up:
        focus.move(engine, FocusNavigator::Move::Up);
        break;
      case Action::Down:
        focus.move(engine, FocusNavigator::Move::Down);
        break;
      case Action::Left:
        focus.move(engine, FocusNavigator::Move::Left);
        break;
      case Action::Right:
        focus.move(engine, FocusNavigator::Move::Right);
        break;
      case Action::Next:
        focus.move(engine, FocusNavigator::Move::Next);
        break;
      case Action::DashLeft:
      case Action::DashRight:
      case Action::Smash:
        waiting_.push_back(actionOf(e.name, false));
        break;
      case Action::SteerLeft:
      case Action::SteerRight:
      case Action::None:
        break;
    }
  }
  steer(engine);
  while (steps_.empty() && !waiting_.empty()) {
    Action next = waiting_.front();
    waiting_.pop_front();
    start(engine, *scene, next);
  }
  if (steps_.empty()) return;
  engine.input().replaceTouches(steps_.front());
  steps_.pop_front();
}

void KeyGestures::start(Engine& engine, Scene& scene, Action action) {
  GameObject* aim = aimTag_.empty() ? nullptr : scene.findWithTag(aimTag_);
  const Camera* camera = sceneCamera(scene);
  if (!aim || !aim->activeInHierarchy() || !camera) return;
  // Where the character is on the screen: touch pixels from the bottom-left corner, y upward.
  const float width = static_cast<float>(engine.device().screenWidth());
  const float height = static_cast<float>(engine.device().screenHeight());
  const float size = std::max(camera->orthographicSize, 0.01f);
  const float pixelsPerUnit = height / (2 * size);
  Vec3 world = aim->transform().position();
  Vec3 eye = camera->gameObject().transform().position();
  Vec2 at{width / 2 + (world.x - eye.x) * pixelsPerUnit, height / 2 + (world.y - eye.y) * pixelsPerUnit};
  at.y = std::clamp(at.y, 0.0f, height);
  if (action == Action::Smash) {
    at.x = std::clamp(at.x, 0.0f, width);
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began, TouchPhase::Ended})
      steps_.push_back({at, phase, 0});
    return;
  }
  // The finger stays on the screen: near an edge the swipe starts far enough from it.
  const float reach = kSwipeReach * swipeThreshold_;
  at.x = reach * 2 <= width ? std::clamp(at.x, reach, width - reach) : width / 2;
  const float side = action == Action::DashLeft ? -1.0f : 1.0f;
  // Down and up on the next frame, as a quick flick: the dash starts one frame after the key.
  steps_.push_back({at, TouchPhase::Began, 0});
  steps_.push_back({{at.x + side * reach, at.y}, TouchPhase::Ended, 0});
}

void KeyGestures::steer(Engine& engine) {
  const float target = (steeringRight_.empty() ? 0 : kSteerTilt) - (steeringLeft_.empty() ? 0 : kSteerTilt);
  const float f = std::clamp(engine.time().unscaledDeltaTime * kSteerRate, 0.0f, 1.0f);
  steerTilt_ += (target - steerTilt_) * f;
  if (target == 0 && std::abs(steerTilt_) < kLevel) steerTilt_ = 0;
  if (steerTilt_ == 0) return;
  // The larger lean wins: a stick pushed further than the keys lean steers.
  Vec3 device = engine.input().acceleration();
  if (std::abs(device.x) < std::abs(steerTilt_)) engine.input().replaceAcceleration({steerTilt_, device.y, device.z});
}

void KeyGestures::hold(Scene& scene, const std::string& key, bool down) {
  const bool wasHeld = !holding_.empty();
  if (down)
    holding_.insert(key);
  else
    holding_.erase(key);
  if (wasHeld == !holding_.empty()) return;
  std::vector<HoldButton*> controls;
  for (HoldButton* b : scene.holdControls())
    if (!b->gameObject().destroyed()) controls.push_back(b);
  for (HoldButton* b : controls) down ? b->press() : b->release();
}

void KeyGestures::back(Engine& engine, Scene& scene) const {
  ServiceScreens& screens = engine.screens();
  if (screens.up()) {
    screens.escape();
    return;
  }
  // The one drawn on top, of those a tap could press now.
  InterfaceHitTest hit(scene, &screens);
  Button* target = nullptr;
  for (const PlacedControl& placed : hit.controls())
    if (auto* b = dynamic_cast<Button*>(placed.control);
        b && hit.pressable(*b) &&
        std::find(backOperations_.begin(), backOperations_.end(), b->operation()) != backOperations_.end())
      target = b;
  if (target) target->click();
}

}  // namespace df
