/*
 * Builds one frame's input in three steps that must run in order: beginFrame derives touch_ from
 * the last frame, apply lets commands replace it, and endFrame routes it and keeps it as
 * lastTouch_. Tilt, keys, calls and holds go to the engine's input instead, while `set` and `ads`
 * change the engine at once. A command that fails at once returns its error; a refused call only
 * shows up later in callError_.
 */
#include "app/driver/ScriptRunner.h"

#include <vector>

#include "app/driver/Snapshot.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/InterfaceHitTest.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/services/AdService.h"

namespace deepfall {

ScriptRunner::ScriptRunner(df::Engine& engine, float screenWidth, float screenHeight)
    : engine_(engine), screenWidth_(screenWidth), screenHeight_(screenHeight), router_(engine) {
  engine_.onCallRefused = [this](const df::InputAction& a, const std::string& e) {
    if (a.line == 0 || !callError_.empty()) return;
    // The game's messages often name the operation already.
    callError_ =
        "script line " + std::to_string(a.line) + ": " + (e.rfind(a.name, 0) == 0 ? e : "call " + a.name + ": " + e);
  };
}

// The hook captures `this`, so it must not outlive the runner; the engine must still exist here.
ScriptRunner::~ScriptRunner() { engine_.onCallRefused = nullptr; }

void ScriptRunner::beginFrame() {
  // Between commands, a touch that goes on stays where it was; an ended one is gone.
  touch_.reset();
  // A due release goes before the carried touch: a tap shows as Began, then Ended, then nothing,
  // since an ended touch is not carried on.
  if (releaseNext_) {
    touch_ = df::Touch{*releaseNext_, df::TouchPhase::Ended, 0};
    releaseNext_.reset();
  } else if (lastTouch_ && lastTouch_->phase != df::TouchPhase::Ended &&
             lastTouch_->phase != df::TouchPhase::Canceled) {
    touch_ = df::Touch{lastTouch_->position, df::TouchPhase::Stationary, 0};
  }
}

void ScriptRunner::tap(float x, float y) {
  touch_ = df::Touch{{x, y}, df::TouchPhase::Began, 0};
  releaseNext_ = df::Vec2{x, y};
}

std::string ScriptRunner::press(const std::string& name) {
  df::Scene* scene = engine_.activeScene();
  if (!scene) return "press: no scene is active";
  df::InterfaceHitTest hits(*scene, &engine_.screens());
  bool named = false;
  for (df::GameObject* object : scene->objects()) {
    if (object->name() != name || object->destroyed()) continue;
    for (const auto& c : object->components()) {
      if (!df::InterfaceHitTest::controlSize(*c)) continue;
      // Set before the pressable test, so that an unreachable control is no error and the search
      // goes on to another of the same name.
      named = true;
      if (!hits.pressable(*c)) continue;
      df::Vec2 middle = df::InterfaceHitTest::middle(*hits.areaOf(*c));
      df::Vec2 at = df::ScreenLayout::pictureToTouch(middle, screenWidth_, screenHeight_);
      tap(at.x, at.y);
      return "";
    }
  }
  // Hidden or covered, it is out of a player's reach: nothing happens.
  if (named) return "";
  return "press: the scene " + scene->name() + " has no control called \"" + name + "\"";
}

std::string ScriptRunner::apply(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  df::Engine& engine = engine_;
  df::Input& input = engine.input();
  // The line's name is only built for a command that fails: a long script stays free of memory churn.
  auto where = [&c] { return "script line " + std::to_string(c.line) + ": "; };
  switch (c.kind) {
    case K::Tilt:
      input.setAcceleration({c.x, 0, 0});
      break;
    case K::Touch:
      touch_ = df::Touch{{c.x, c.y}, c.phase, 0};
      // Drops the release of a tap or swipe earlier in this frame, which would otherwise end this
      // touch on the next one.
      releaseNext_.reset();
      break;
    case K::Tap:
      tap(c.x, c.y);
      break;
    case K::Swipe:
      swipe(c.x, c.y);
      break;
    case K::Hold:
      hold(c.on);
      break;
    case K::Call:
      input.queue(df::InputAction::call(c.name, c.args, c.line));
      break;
    case K::Key:
      input.setKey(c.name, c.on);
      break;
    case K::Set:
      if (std::string e = writeField(engine, c.name, c.value); !e.empty()) return where() + e;
      // Reached only once the write has succeeded, so a refused `set` is not passed on.
      if (onDirectCommand) onDirectCommand(c);
      break;
    case K::Ads:
      if (c.name == "init")
        engine.ads().setInitSucceeds(c.on);
      else if (c.name == "rewarded-seconds")
        engine.ads().setRewardedSeconds(c.x);
      else
        engine.ads().setRewardedReady(c.on);
      if (onDirectCommand) onDirectCommand(c);
      break;
    case K::Press:
      if (std::string e = press(c.name); !e.empty()) return where() + e;
      break;
    case K::Snapshot:
    case K::Quit:
      break;
  }
  return "";
}

void ScriptRunner::swipe(float dx, float dy) {
  df::Vec2 centre{screenWidth_ / 2, screenHeight_ / 2};
  touch_ = df::Touch{centre, df::TouchPhase::Began, 0};
  // On a 400 by 800 screen, dx = 100 and dy = 0 begin at (200, 400) and end at (300, 400), with no
  // move between.
  releaseNext_ = centre + df::Vec2{dx, dy};
}

void ScriptRunner::hold(bool down) {
  // The controls are looked up when the press is delivered, in the scene that is active then.
  engine_.input().queue(
      df::InputAction::on(down ? df::InputAction::Kind::PressAll : df::InputAction::Kind::ReleaseAll));
}

void ScriptRunner::endFrame(const std::optional<df::Touch>& pointer) {
  std::optional<df::Touch> seen = router_.route(touch_ ? touch_ : pointer);
  // After the last touch one empty value is still sent to clear it; later frames without a touch
  // leave the input alone.
  if (seen || touchesSent_) {
    engine_.input().setTouch(seen);
    touchesSent_ = seen.has_value();
  }
  // Keeps the scripted touch, not the pointer's or the routed one, so beginFrame never prolongs a
  // real pointer's touch.
  lastTouch_ = touch_;
}

}  // namespace deepfall
