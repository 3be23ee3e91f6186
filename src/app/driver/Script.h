#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace deepfall {

// One line of a simulator script, read and checked.
struct ScriptCommand {
  enum class Kind { Tilt, Touch, Tap, Swipe, Hold, Call, Key, Set, Ads, Snapshot, Quit, Press };
  int line = 0;     // 1-based, for messages
  double time = 0;  // real seconds from the start
  Kind kind = Kind::Quit;
  float x = 0, y = 0;                            // tilt (x), touch, tap, swipe, ads rewarded-seconds (x)
  df::TouchPhase phase = df::TouchPhase::Began;  // touch
  bool on = false;                               // hold down, key down, ads ok / ready
  std::string name;                              // call, key, set target, ads knob, snapshot label, press
  std::vector<std::string> args;                 // call
  std::string value;                             // set
};

// The name of a command that only a script has (`set`, `call`, `ads`, `snapshot`): a developer's
// tool rather than something a player does, which a replay never holds. nullptr for play.
const char* scriptOnly(ScriptCommand::Kind kind);

// A script: the commands in the order they apply (by time, then as written).
class Script {
 public:
  // Reads a whole script; every line is checked here, so that a run never stops half-way
  // over a typing error. Returns "" or one line "script line N: ...".
  static std::string parse(std::string_view text, const df::GameRegistry& registry, Script& out);

  const std::vector<ScriptCommand>& commands() const { return commands_; }

 private:
  std::vector<ScriptCommand> commands_;
};

}  // namespace deepfall
