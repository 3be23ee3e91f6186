/*
 * Takes a snapshot of the scene's tappable controls with their areas in picture pixels and answers
 * hit questions from it. The constructor does all the gathering; the queries read that list, so
 * controls added, moved or disabled later go unnoticed. The list holds plain pointers, so an
 * instance may be used only while those components live.
 */
#include "platform/InterfaceHitTest.h"

#include <cmath>

#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/HoldButton.h"
#include "platform/Scene.h"
#include "platform/ScreenLayout.h"
#include "platform/ServiceScreens.h"
#include "platform/Slider.h"
#include "platform/SpriteRenderer.h"
#include "platform/Toggle.h"

namespace df {

InterfaceHitTest::InterfaceHitTest(const Scene& scene, const ServiceScreens* screens)
    : covered_(screens && screens->up()) {
  // The interface is the objects without a sprite of the world, drawn in the order they were made.
  for (GameObject* object : scene.objects()) {
    if (!object->activeInHierarchy() || object->destroyed() || object->get<SpriteRenderer>()) continue;
    for (const auto& c : object->components())
      if (c->enabled())
        if (std::optional<Vec2> size = controlSize(*c)) controls_.push_back({c.get(), area(*object, *size)});
  }
}

Component* InterfaceHitTest::controlAt(Vec2 p) const {
  if (covered_) return nullptr;
  // Walked backwards because later objects are drawn on top: where two areas overlap, the last one
  // made gets the tap.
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
  if (!at || controlAt(middle(*at)) != &control) return false;
  // A button that is not interactable is still in the list, so it blocks controls beneath it
  // although it cannot be pressed itself.
  const auto* button = dynamic_cast<const Button*>(&control);
  return !button || button->interactable;
}

Rect InterfaceHitTest::area(const GameObject& object, Vec2 size) {
  Vec3 at = object.transform().position();
  Vec3 scale = object.transform().lossyScale();
  // A mirrored object has a negative scale, which would give a negative width without abs: 1080 by
  // 400 at scale (-0.5, 1) becomes 540 by 400.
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
