#pragma once

#include "platform/physics/Collider2D.h"

namespace df {

class PolygonCollider2D : public Collider2D {
 public:
  // A convex outline of three to eight points, moved by `offset`.
  PolygonCollider2D(GameObject& owner, std::vector<Vec2> points)
      : Collider2D(owner, Shape::Polygon), points_(std::move(points)) {}
  const std::vector<Vec2>& points() const { return points_; }

 protected:
  std::size_t pointCount() const override { return points_.size(); }
  Vec2 localPoint(std::size_t index) const override { return points_[index] + offset; }

 private:
  std::vector<Vec2> points_;
};

}  // namespace df
