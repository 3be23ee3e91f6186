/*
 * Takes a snapshot of the scene's live controls with their picture rectangles, sorted in drawing
 * order, and answers touch queries from it. look() fills the list and the covered flag;
 * controlAt() and areaOf() read only those, so their answers are as old as the last look().
 * pressable() builds on both but reads a button's interactable flag at the time of the call.
 */
#include "platform/interface/InterfaceHitTest.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Toggle.h"
#include "platform/presentation/ScreenLayout.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/services/ServiceScreens.h"

namespace df {

void InterfaceHitTest::look(const Scene& scene, const ServiceScreens* screens) {
  covered_ = screens && screens->up();
  controls_.clear();
  // The interface is the objects without a sprite of the world, drawn in the order they were made,
  // each object's controls in the order they were added.
  for (Component* c : scene.components()) {
    if (!c || !c->enabled()) continue;
    const GameObject& object = c->gameObject();
    if (!object.activeInHierarchy() || object.destroyed()) continue;
    if (std::optional<Vec2> size = controlSize(*c); size && !object.get<SpriteRenderer>())
      controls_.push_back({c, area(object, *size)});
  }
  // The serial breaks ties between controls of one object, which std::sort could otherwise leave
  // in either order.
  std::sort(controls_.begin(), controls_.end(), [](const PlacedControl& a, const PlacedControl& b) {
    const std::uint32_t x = a.control->gameObject().creationOrder(), y = b.control->gameObject().creationOrder();
    return x != y ? x < y : a.control->serial() < b.control->serial();
  });
}

void InterfaceHitTest::makeRoom(const Scene& scene) {
  // Counts disabled and hidden controls too, so the room is enough whichever of them look() later
  // finds on screen.
  const auto count = std::count_if(scene.components().begin(), scene.components().end(),
                                   [](const Component* c) { return c && controlSize(*c); });
  controls_.reserve(static_cast<std::size_t>(count));
}

Component* InterfaceHitTest::controlAt(Vec2 p) const {
  if (covered_) return nullptr;
  // Walks backward, so where areas overlap the control drawn last wins.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (contains(it->area, p)) return it->control;
  return nullptr;
}

std::optional<Rect> InterfaceHitTest::areaOf(const Component& control) const {
  for (const PlacedControl& placed : controls_)
    if (placed.control == &control) return placed.area;
  return std::nullopt;
}

bool InterfaceHitTest::pressable(const Component& control) const {
  std::optional<Rect> at = areaOf(control);
  // While a service's screen is up areaOf() still gives a place, but controlAt() gives null, so
  // the comparison fails.
  if (!at || controlAt(middle(*at)) != &control) return false;
  const auto* button = dynamic_cast<const Button*>(&control);
  return !button || button->interactable;
}

Rect InterfaceHitTest::area(const GameObject& object, Vec2 size) {
  Vec3 at = object.transform().position();
  Vec3 scale = object.transform().lossyScale();
  // A mirrored object has a negative scale but still covers a positive area: size 600 by 80 at
  // scale (-0.5, 1) gives 300 by 80.
  float w = size.x * std::abs(scale.x), h = size.y * std::abs(scale.y);
  Vec2 centre = ScreenLayout::interfaceToPicture({at.x, at.y});
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

std::optional<Vec2> InterfaceHitTest::controlSize(const Component& c) {
  if (const auto* button = dynamic_cast<const Button*>(&c)) return button->size;
  if (const auto* hold = dynamic_cast<const HoldButton*>(&c)) return hold->size;
  if (dynamic_cast<const Toggle*>(&c)) return Vec2{ScreenLayout::kToggleSize, ScreenLayout::kToggleSize};
  if (const auto* slider = dynamic_cast<const Slider*>(&c)) return slider->size;
  return std::nullopt;
}

}  // namespace df
