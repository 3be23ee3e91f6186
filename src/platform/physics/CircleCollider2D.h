#pragma once

#include "platform/physics/Collider2D.h"

namespace df {

// A circle centred at `offset`; the larger of the object's scale factors scales its radius.
class CircleCollider2D : public Collider2D {
 public:
  explicit CircleCollider2D(GameObject& owner, float r = 0.5f) : Collider2D(owner, Shape::Circle), radius_(r) {}
  float radius() const override { return radius_; }

 protected:
  std::size_t pointCount() const override { return 1; }
  Vec2 localPoint(std::size_t) const override { return offset; }

 private:
  float radius_;
};

}  // namespace df
