#pragma once

#include <memory>

#include "platform/core/Math.h"

class b2World;

namespace df {

class Scene;
class Rigidbody2D;
class Collider2D;
class DistanceJoint2D;

// A scene's 2D physics world over Box2D, with a normal downward gravity that each body scales
// by its gravity scale. Each step copies transforms to bodies, steps, copies dynamic and
// kinematic bodies back, then delivers contact and trigger events. Trigger areas are tested by
// the bridge itself, so that they see kinematic, static and transform-moved colliders too.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void step(float seconds);

  // Gravity in world units per second squared; bodies scale it by their gravity scale.
  void setGravity(float x, float y);
  Vec2 gravity() const;

  // The Box2D world itself, for benchmarks that hold the bridge against bare Box2D.
  const b2World& box2d() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class DistanceJoint2D;

  // Called by the components while they are active and enabled (add) or when they stop (remove).
  void addBody(Rigidbody2D& rb);
  void removeBody(Rigidbody2D& rb);
  void bodySettingsChanged(Rigidbody2D& rb);  // type, gravity scale, rotation, mass
  void setBodyVelocity(Rigidbody2D& rb, Vec2 v);
  Vec2 bodyVelocity(const Rigidbody2D& rb) const;
  void addCollider(Collider2D& collider);
  void removeCollider(Collider2D& collider);
  void rebuildCollider(Collider2D& collider);
  void addJoint(DistanceJoint2D& joint);
  void removeJoint(DistanceJoint2D& joint);

  std::unique_ptr<Impl> impl_;
};

}  // namespace df
