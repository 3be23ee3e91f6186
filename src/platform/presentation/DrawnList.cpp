/*
 * Picks out the components that are drawn and keeps them in a sorted vector. The run-time type
 * gives the kind; the object's creation order and the component's place on it give the sort key.
 * Adding and removing both work the key out afresh and find the spot by binary search, so no
 * component has to remember its index.
 */
#include "platform/presentation/DrawnList.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/interface/Button.h"
#include "platform/interface/HoldButton.h"
#include "platform/interface/Slider.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/Toggle.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/Light.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"

namespace df {

// The first cast that succeeds decides, so a class derived from one of these is drawn as its base.
DrawnKind DrawnList::kindOf(Component& c) {
  if (dynamic_cast<SpriteRenderer*>(&c)) return DrawnKind::Sprite;
  if (dynamic_cast<ParticleSystem*>(&c)) return DrawnKind::Particles;
  if (dynamic_cast<Camera*>(&c)) return DrawnKind::Camera;
  if (dynamic_cast<Light*>(&c)) return DrawnKind::Light;
  if (dynamic_cast<UIImage*>(&c)) return DrawnKind::Image;
  if (dynamic_cast<Button*>(&c)) return DrawnKind::Button;
  if (dynamic_cast<HoldButton*>(&c)) return DrawnKind::HoldButton;
  if (dynamic_cast<Toggle*>(&c)) return DrawnKind::Toggle;
  if (dynamic_cast<Slider*>(&c)) return DrawnKind::Slider;
  if (dynamic_cast<TextLabel*>(&c)) return DrawnKind::Label;
  return DrawnKind::None;
}

DrawnList::Entry DrawnList::entryOf(Component& c, DrawnKind kind) {
  GameObject& object = c.gameObject();
  const auto& all = object.components();
  // Components stay on their object until it goes, so the place is for good.
  auto at = std::find_if(all.begin(), all.end(), [&](const auto& owned) { return owned.get() == &c; });
  return {object.creationOrder(), static_cast<std::uint32_t>(at - all.begin()), kind, &c};
}

std::size_t DrawnList::lowerBound(const Entry& e) const {
  // With (3,0), (3,2) and (5,0) listed as object and place, a search for (3,1) gives index 1, and
  // one for (6,0) gives 3, the end.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), e, [](const Entry& a, const Entry& b) {
    return a.object != b.object ? a.object < b.object : a.place < b.place;
  });
  return static_cast<std::size_t>(it - entries_.begin());
}

void DrawnList::add(Component& c, DrawnKind kind) {
  if (kind == DrawnKind::None) return;
  Entry e = entryOf(c, kind);
  std::size_t at = lowerBound(e);
  // A component already listed is found at its own key, so adding it twice leaves one entry.
  if (at < entries_.size() && entries_[at].component == &c) return;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), e);
}

void DrawnList::remove(Component& c) {
  // The kind takes no part in the order, so None serves for the search.
  Entry e = entryOf(c, DrawnKind::None);
  std::size_t at = lowerBound(e);
  if (at < entries_.size() && entries_[at].component == &c)
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace df
