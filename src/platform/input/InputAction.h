#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace df {

// A control action that reaches the game at the start of a frame: a press of the hold control, a
// click, a switch flipped, a slider moved, a bound operation run. Plain data rather than a
// callback, so that a replay can keep it and give it back to the same control in a later run.
struct InputAction {
  enum class Kind : std::uint8_t {
    Press,       // the hold control `control` is pressed
    Release,     // and let go
    PressAll,    // every hold control of the scene is pressed (Space, a script's `hold down`)
    ReleaseAll,  // and let go
    Click,       // the button `control` is clicked
    Flip,        // the toggle `control` is switched over
    Slide,       // the slider `control` takes `value`
    Call,        // the bound operation `name` runs with `args`
  };
  Kind kind = Kind::Call;
  std::uint32_t control = 0;  // the control's serial in the active scene
  float value = 0;
  std::string name;
  std::vector<std::string> args;
  int line = 0;  // the script line that asked for it, for messages; 0 for none

  bool operator==(const InputAction&) const = default;

  // An action on a control, or on every hold control with PressAll and ReleaseAll.
  static InputAction on(Kind kind, std::uint32_t control = 0, float value = 0) {
    InputAction a;
    a.kind = kind;
    a.control = control;
    a.value = value;
    return a;
  }
  static InputAction call(std::string name, std::vector<std::string> args = {}, int line = 0) {
    InputAction a;
    a.name = std::move(name);
    a.args = std::move(args);
    a.line = line;
    return a;
  }
};

}  // namespace df
