#pragma once

#include "platform/physics/Collider2D.h"

namespace df {

// An open line through two or more points, moved by `offset`; solid from both sides.
class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D(GameObject& owner, std::vector<Vec2> points)
      : Collider2D(owner, Shape::Edge), points_(std::move(points)) {}
  const std::vector<Vec2>& points() const { return points_; }

 protected:
  std::size_t pointCount() const override { return points_.size(); }
  Vec2 localPoint(std::size_t index) const override { return points_[index] + offset; }

 private:
  std::vector<Vec2> points_;
};

}  // namespace df
