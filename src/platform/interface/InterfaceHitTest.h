#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/services/Device.h"

namespace df {

class Component;
class GameObject;
class Scene;
class ServiceScreens;

// A control of the interface where it is on screen.
struct PlacedControl {
  Component* control;  // a Button, HoldButton, Toggle or Slider
  Rect area;           // picture pixels (ScreenLayout.h)
};

// The interface's controls as a player sees them at one moment: which are on screen, where, and
// which one a touch at a place of the picture reaches (the last-drawn control under it; a service's
// screen, when one is up, covers them all). The window's pointer, the simulator's taps and presses
// and the window's drawing all ask here, so that a control answers a touch the same way whichever
// way the touch comes. It holds raw pointers into the scene: look again (or make a new one) after
// anything changed.
class InterfaceHitTest {
 public:
  // Nothing on screen until it looks.
  InterfaceHitTest() = default;
  // `screens` may be null (nothing covers the scene's interface then).
  InterfaceHitTest(const Scene& scene, const ServiceScreens* screens) { look(scene, screens); }
  // Looks at the scene as it is now, keeping the list's room: one kept for every touch takes no
  // memory once it has seen the most controls.
  void look(const Scene& scene, const ServiceScreens* screens);
  // Makes room for every control of the scene, shown or not, so that looking takes no memory later.
  void makeRoom(const Scene& scene);

  // The controls on screen, in drawing order (each one drawn over those before it).
  const std::vector<PlacedControl>& controls() const { return controls_; }
  // Whether a service's screen covers the interface.
  bool covered() const { return covered_; }
  // The control a touch at `picture` reaches, or null (also while a service's screen is up).
  Component* controlAt(Vec2 picture) const;
  // Where `control` is, when it is on screen.
  std::optional<Rect> areaOf(const Component& control) const;
  // Whether a tap on the middle of `control` would work it: it is on screen, takes taps (a button
  // that is not interactable does not) and nothing covers its middle.
  bool pressable(const Component& control) const;

  // The area an interface object's `size` covers: the size times the object's scale, centred on
  // its position (reference pixels from the screen's centre, y upward), in picture pixels.
  static Rect area(const GameObject& object, Vec2 size);
  // The size a control covers before scaling, or nothing for a component that is not a control.
  static std::optional<Vec2> controlSize(const Component& component);
  static bool contains(const Rect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
  }
  static Vec2 middle(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

 private:
  std::vector<PlacedControl> controls_;
  bool covered_ = false;
};

}  // namespace df
