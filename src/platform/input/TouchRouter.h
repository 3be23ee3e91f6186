#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/input/Input.h"
#include "platform/interface/InterfaceHitTest.h"

namespace df {

class Component;
class Engine;
class Scene;

// The first touch of each frame on its way to the game, the same for a click in the window, a
// finger on a touch screen and a script's tap or press: before the game sees it, it works the
// interface's controls through InterfaceHitTest. A touch that begins on a control presses it (the
// press-and-hold control holds, a slider follows the touch); one that ends on the control it began
// on clicks it (a button runs its operation, a switch flips). While a service's screen is up
// (ServiceScreens), touches are the screen's: the game sees none of them, and one that ends on a
// choice picks it; a screen that comes up under a touch ends that touch for the game.
//
// What the controls do runs at the start of the frame about to run, like every queued input.
class TouchRouter {
 public:
  explicit TouchRouter(Engine& engine) : engine_(engine) {}

  // Takes the touch of the frame about to run (screen pixels, as the game reads them; none when
  // nothing touches) and returns what the game sees of it.
  std::optional<Touch> route(const std::optional<Touch>& touch);

 private:
  // Whose the touch under way is: nobody's yet, the game's (and the control it began on), a
  // screen's, or taken from the game by a screen that came up under it.
  enum class Owner { None, Game, Screen, Taken };
  Vec2 toPicture(Vec2 touch) const;
  // The control pressed at the touch's start, when it is still in the active scene.
  Component* pressedControl() const;
  // Lets go of the pressed control without clicking it.
  void letGo();
  void follow(Component* control, Vec2 picture);

  Engine& engine_;
  Owner owner_ = Owner::None;
  const Scene* scene_ = nullptr;    // where `pressed_` was found
  Component* pressed_ = nullptr;    // the control the touch began on
  InterfaceHitTest hits_;           // looked at again for each touch that needs it
  const Scene* roomFor_ = nullptr;  // the scene `hits_` has room for
};

}  // namespace df
