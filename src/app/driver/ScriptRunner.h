#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/driver/Script.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TouchRouter.h"

namespace deepfall {

// Turns script commands (and a bot's actions) into what the engine's input shows, the same way for
// the simulator and for the window: an ongoing first touch stays where it was between commands, a
// tap or a swipe ends on the next frame, control presses and bound calls run at the start of the
// frame. The first touch, scripted or the window's pointer, works the interface's controls on its
// way to the game (TouchRouter), so a tap on a button clicks it as a click in the window does. Snapshots and quitting
// belong to the driver, which knows where its trace and clock are.
class ScriptRunner {
 public:
  ScriptRunner(df::Engine& engine, float screenWidth, float screenHeight);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Before the commands of a frame: the first touch carries over from the last one.
  void beginFrame();
  // Applies one command other than `snapshot` and `quit`. Returns "" or what went wrong.
  std::string apply(const ScriptCommand& c);
  // A touch that begins this frame and ends at the same place on the next.
  void tap(float x, float y);
  // A touch that begins at the middle of the screen this frame and ends (dx, dy) from there on the next.
  void swipe(float dx, float dy);
  // A tap on the middle of the control on the object called `name`, when a player could press it
  // now (see InterfaceHitTest::pressable); nothing when it is hidden or covered. Returns "" or,
  // when the active scene has no control of that name, what is wrong.
  std::string press(const std::string& name);
  // The press-and-hold control reports a press (true) or a release, at the start of the next frame.
  void hold(bool down);
  // After the commands: hands this frame's first touch to the input. `pointer` is a real
  // pointer's touch, seen when no scripted touch is under way.
  void endFrame(const std::optional<df::Touch>& pointer = std::nullopt);
  // True while a scripted touch is under way (it hides the real pointer).
  bool touching() const { return touch_.has_value(); }
  // What a bound call that refused its arguments said, once it has run; "" otherwise.
  const std::string& callError() const { return callError_; }
  // Told of the commands that act on the game at once rather than through its input (`set`,
  // `ads`), so that a replay can do them again at the same moment; may be unset.
  std::function<void(const ScriptCommand&)> onDirectCommand;

 private:
  df::Engine& engine_;
  float screenWidth_, screenHeight_;
  // The first touch: what the last frame saw, what this frame will see, and a release due next frame.
  std::optional<df::Touch> lastTouch_, touch_;
  std::optional<df::Vec2> releaseNext_;
  df::TouchRouter router_;
  bool touchesSent_ = false;
  std::string callError_;
};

}  // namespace deepfall
