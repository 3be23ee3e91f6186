#pragma once

#include <memory>

namespace df {

class Scene;
class Rigidbody2D;
class Collider2D;
class DistanceJoint2D;

// A scene's 2D physics world over Box2D, without gravity unless a body asks for it.
// Each step copies transforms to bodies, steps, copies dynamic bodies back, then delivers
// contact and trigger events. Trigger areas are tested by the bridge itself, so that
// they see kinematic, static and transform-moved colliders too.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void step(float seconds);

  // Gravity in world units per second squared; bodies scale it by their gravity scale.
  void setGravity(float x, float y);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace df
