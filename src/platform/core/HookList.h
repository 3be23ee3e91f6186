#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace df {

class Component;

// The components that take one hook (every frame, every physics step, ...) and are active now,
// kept in creation order as they switch on and off, so that a frame visits only them. A walk
// sees the list change under it the way a walk over every component by index would: a component
// switched on behind the walk's place waits for the next walk, one ahead of it is visited, and
// those made after the walk began are left for the next.
class HookList {
 public:
  void add(Component& c);
  // Room for `n` members, so that switching components on later takes no memory.
  void reserve(std::size_t n) {
    if (items_.capacity() < n) items_.reserve(2 * n);
  }
  void remove(Component& c);
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

  // Calls `fn` on each member made before the walk began, in creation order.
  template <class Fn>
  void walk(std::uint32_t before, Fn fn) {
    next_ = 0;
    walking_ = true;
    while (next_ < items_.size()) {
      const Item item = items_[next_++];
      if (item.order >= before) break;
      fn(*item.component);
    }
    walking_ = false;
  }

 private:
  std::size_t lowerBound(std::uint32_t order) const;

  // Each member with its creation order, so that a walk need not look into the component.
  struct Item {
    std::uint32_t order;
    Component* component;
  };
  std::vector<Item> items_;
  std::size_t next_ = 0;  // the next place a walk visits
  bool walking_ = false;
};

}  // namespace df
