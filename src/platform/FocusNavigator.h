#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/Math.h"

namespace df {

class Component;
class Engine;

// Which control of the screen the keyboard or a controller works: the arrow keys (or the D-pad and
// stick) move the focus, Tab steps through the controls in reading order, and a press works the
// control in focus as a tap on its middle would. Focus goes only to what a tap could work at that
// moment (InterfaceHitTest: on screen, uncovered, taking taps), and to the choices of a service's
// screen while one is up. When the focused control goes, or when one of the screen's main actions
// comes on screen, focus goes to that main action (the first one the game names that is there),
// else to the first control in drawing order. Controls bound to no operation (a backdrop that only
// catches stray touches) and those the game says have keys of their own take no focus; a run in
// play has no focus at all.
class FocusNavigator {
 public:
  enum class Move { Up, Down, Left, Right, Next };

  // The operations ("Class.operation") of the screens' main actions, and of the controls that
  // never take focus.
  void setMainOperations(std::vector<std::string> operations) { main_ = std::move(operations); }
  void setSkippedOperations(std::vector<std::string> operations) { skipped_ = std::move(operations); }

  // Works out what can take focus now and keeps the focus on one of them.
  void update(Engine& engine);
  // A new scene: nothing of the old one keeps focus.
  void forget();

  bool active() const { return focus_.has_value(); }
  void move(Move move);
  // Works the focused control as a tap on its middle would (a service screen's choice is picked).
  // Returns false when nothing has focus.
  bool press(Engine& engine);

  // What has focus: a control of the scene, or the index of a service screen's choice.
  Component* control() const;
  int choice() const;
  // Where it is, in picture pixels (ScreenLayout.h); nothing without focus.
  std::optional<Rect> area() const;
  // A name for traces and tests: the control's object name, or the choice's label.
  std::string name() const;

 private:
  struct Target {
    Component* control = nullptr;
    int choice = -1;
    Rect area{};
    std::string name;
    int main = -1;  // its place among the main operations
  };
  bool same(const Target& a, const Target& b) const { return a.control == b.control && a.choice == b.choice; }

  std::vector<std::string> main_, skipped_;
  std::vector<Target> targets_;       // in drawing order
  std::optional<std::size_t> focus_;  // into targets_
  std::set<const Component*> seen_;   // the main actions on screen at the last update
  std::string screen_;                // the service screen whose choices are the targets
};

}  // namespace df
