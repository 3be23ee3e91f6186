#pragma once

#include <cstdint>
#include <vector>

namespace df {

class Component;

// What a window draws a component as; found once, when the component joins its scene.
enum class DrawnKind : std::uint8_t {
  None,
  Camera,
  Light,
  Sprite,
  Particles,
  Image,
  Button,
  HoldButton,
  Toggle,
  Slider,
  Label,
};

// The scene's active components that a window draws, kept as they switch on and off, so that
// drawing a frame visits them alone. They stand in the order a walk over the objects and then
// each object's components would meet them: by the object's creation, then by the component's
// place on its object. (A component added later to an older object comes before those of younger
// objects; creation order alone would put it last.)
class DrawnList {
 public:
  struct Entry {
    std::uint32_t object;  // the object's creation order in the scene
    std::uint32_t place;   // the component's place on its object
    DrawnKind kind;
    Component* component;
  };

  static DrawnKind kindOf(Component& c);

  // Room for every drawn component made so far, so that switching them on later takes no memory.
  void made() {
    if (entries_.capacity() < ++made_) entries_.reserve(2 * made_);
  }
  void add(Component& c, DrawnKind kind);
  void remove(Component& c);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  static Entry entryOf(Component& c, DrawnKind kind);
  std::size_t lowerBound(const Entry& e) const;

  std::vector<Entry> entries_;
  std::size_t made_ = 0;
};

}  // namespace df
