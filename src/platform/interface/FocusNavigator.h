#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/services/Device.h"

namespace df {

class Component;
class Engine;

// Which control of the screen the keyboard or a controller works: the arrow keys (or the D-pad and
// stick) move the focus, Tab steps through the controls in reading order, and a press works the
// control in focus as a tap on its middle would. Focus goes only to what a tap could work at that
// moment (InterfaceHitTest: on screen, uncovered, taking taps), and to the choices of a service's
// screen while one is up. Controls bound to no operation (a backdrop that only catches stray
// touches) and those the game says have keys of their own take no focus, so a run in play has none.
//
// What has focus is worked out from what is on screen whenever it is asked, so that looking (a
// drawing, a snapshot) never changes it. Only a move or a press remembers a control, together with
// the screen it was on (the service screen up, the main actions on show); on that same screen the
// remembered control keeps the focus while it is there. On any other screen focus is on its main
// action (the first one the game names that is there), else on its first control in drawing order;
// a service screen may start with none (the age question), and the first move then goes to its top
// choice (down, right, Tab) or its bottom one (up, left). A tap that works a control moves the focus
// there.
class FocusNavigator {
 public:
  enum class Move { Up, Down, Left, Right, Next };

  // The operations ("Class.operation") of the screens' main actions, and of the controls that
  // never take focus.
  void setMainOperations(std::vector<std::string> operations) { main_ = std::move(operations); }
  void setSkippedOperations(std::vector<std::string> operations) { skipped_ = std::move(operations); }

  // A new scene: nothing of the old one is remembered.
  void forget() { memory_ = {}; }

  // Whether the keys work the screen's controls now (something has focus, or a service screen
  // waits for the player to move the focus onto one of its choices).
  bool active(Engine& engine);
  void move(Engine& engine, Move move);
  // Works the focused control as a tap on its middle would (a service screen's choice is picked).
  void press(Engine& engine);
  // A tap worked `control` (a click, a switch flipped): the focus moves to it, when it takes focus.
  void focusOn(Engine& engine, const Component& control);

  // What has focus now, or nothing: a control of the scene, or a service screen's choice.
  struct Focus {
    Component* control = nullptr;  // null for a choice
    int choice = -1;
    Rect area{};       // picture pixels (ScreenLayout.h)
    std::string name;  // the control's object name, or the choice's label
  };
  std::optional<Focus> focused(Engine& engine);

 private:
  struct Target {
    Focus focus;
    int main = -1;  // its place among the main operations
  };
  struct Memory {
    bool set = false;
    Component* control = nullptr;
    int choice = -1;
    std::string screen;                // the service screen's title, or ""
    std::set<const Component*> mains;  // the main actions on show
  };
  // Works out the targets on screen now, and which has focus.
  void refresh(Engine& engine);
  void remember();

  std::vector<std::string> main_, skipped_;
  Memory memory_;
  // As the last refresh found them.
  std::vector<Target> targets_;  // in drawing order
  std::optional<std::size_t> focus_;
  std::string screen_;
  std::set<const Component*> mains_;
};

}  // namespace df
