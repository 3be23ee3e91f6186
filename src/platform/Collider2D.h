#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace df {

class Rigidbody2D;

// A 2D collider: solid, or a trigger area. Disabling it (or deactivating its object) takes it
// out of the world; its enter/exit pairs end then.
class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle, Polygon, Edge };

  Collider2D(GameObject& owner, Shape shape) : Component(owner), shape_(shape) {}

  bool isTrigger = false;
  Vec2 offset{};

  Shape shape() const { return shape_; }
  // The body this collider belongs to: on its object or the nearest parent; null when none (static).
  Rigidbody2D* attachedRigidbody() const;
  // The shape's outline in world space, for drawing and tests.
  std::vector<Vec2> worldOutline() const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

  struct Fixture;  // the bridge's state
  Fixture* fixture() const { return fixture_; }

 protected:
  // Local-space points of the shape (box corners, polygon points, edge points); a circle gives its centre.
  virtual std::vector<Vec2> localPoints() const = 0;
  virtual float radius() const { return 0; }
  // Tells the bridge the shape changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  Shape shape_;
  Fixture* fixture_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  explicit BoxCollider2D(GameObject& owner, Vec2 size = {1, 1}) : Collider2D(owner, Shape::Box), size_(size) {}
  Vec2 size() const { return size_; }
  void setSize(Vec2 size) {
    size_ = size;
    shapeChanged();
  }

 protected:
  std::vector<Vec2> localPoints() const override;

 private:
  Vec2 size_;
};

class CircleCollider2D : public Collider2D {
 public:
  explicit CircleCollider2D(GameObject& owner, float r = 0.5f) : Collider2D(owner, Shape::Circle), radius_(r) {}
  float radius() const override { return radius_; }

 protected:
  std::vector<Vec2> localPoints() const override { return {offset}; }

 private:
  float radius_;
};

class PolygonCollider2D : public Collider2D {
 public:
  // A convex outline of at most eight points.
  PolygonCollider2D(GameObject& owner, std::vector<Vec2> points)
      : Collider2D(owner, Shape::Polygon), points_(std::move(points)) {}
  const std::vector<Vec2>& points() const { return points_; }

 protected:
  std::vector<Vec2> localPoints() const override;

 private:
  std::vector<Vec2> points_;
};

class EdgeCollider2D : public Collider2D {
 public:
  EdgeCollider2D(GameObject& owner, std::vector<Vec2> points) : Collider2D(owner, Shape::Edge), points_(std::move(points)) {}
  const std::vector<Vec2>& points() const { return points_; }

 protected:
  std::vector<Vec2> localPoints() const override;

 private:
  std::vector<Vec2> points_;
};

}  // namespace df
