#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

class Rigidbody2D;

// A 2D collider: solid, or a trigger area. Disabling it (or deactivating its object) takes it
// out of the world; its enter/exit pairs end then. The shape follows the object's scale and
// `offset`; the bridge notices changes to either at the next physics step.
class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle, Polygon, Edge };

  Collider2D(GameObject& owner, Shape shape) : Component(owner), shape_(shape) {}

  bool isTrigger = false;
  Vec2 offset{};

  Shape shape() const { return shape_; }
  // The body this collider belongs to: on its object or the nearest parent; null when none (static).
  Rigidbody2D* attachedRigidbody() const;
  // The shape's outline in world space, for drawing and tests (a circle gives a 16-gon).
  std::vector<Vec2> worldOutline() const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

  struct Fixture;  // the bridge's state
  Fixture* fixture() const { return fixture_; }

 protected:
  // Local-space points of the shape (box corners, polygon points, edge points); a circle gives its
  // centre. One at a time, so that building a collider needs no memory of its own.
  virtual std::size_t pointCount() const = 0;
  virtual Vec2 localPoint(std::size_t index) const = 0;
  std::vector<Vec2> localPoints() const;
  virtual float radius() const { return 0; }
  // Tells the bridge the shape changed.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  Shape shape_;
  Fixture* fixture_ = nullptr;
  Fixture* spare_ = nullptr;  // the bridge's record from the last stay in the world
  std::uint32_t serial_ = 0;  // order of first entry into the world; 0 until then
};

}  // namespace df
