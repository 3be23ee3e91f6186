/*
 * Describes a box to Collider2D as four corner points, and reports a new size through
 * shapeChanged(), which reaches the physics world only while the collider has a fixture.
 */
#pragma once

#include "platform/physics/Collider2D.h"

namespace df {

// A rectangle of `size`, centred at `offset`.
class BoxCollider2D : public Collider2D {
 public:
  explicit BoxCollider2D(GameObject& owner, Vec2 size = {1, 1}) : Collider2D(owner, Shape::Box), size_(size) {}
  Vec2 size() const { return size_; }
  void setSize(Vec2 size) {
    size_ = size;
    shapeChanged();
  }

 protected:
  std::size_t pointCount() const override { return 4; }
  Vec2 localPoint(std::size_t index) const override;

 private:
  Vec2 size_;
};

}  // namespace df
