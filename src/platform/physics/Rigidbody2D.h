#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

enum class BodyType { Dynamic, Kinematic, Static };

// A 2D rigid body. Colliders on its object and on descendants without a body of their own belong to it.
class Rigidbody2D : public Component {
 public:
  explicit Rigidbody2D(GameObject& owner, BodyType type = BodyType::Dynamic) : Component(owner), type_(type) {}

  BodyType bodyType() const { return type_; }
  void setBodyType(BodyType type);
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  // A force (mass × units per second squared) acting through one physics step; only a dynamic body
  // responds. A one-off call is thus a push of force × step / mass.
  void addForce(Vec2 force);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);
  float mass() const { return mass_; }
  void setMass(float mass);

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

  struct Body;  // the bridge's state
  Body* body() const { return body_; }

 private:
  friend class PhysicsWorld;
  BodyType type_;
  Vec2 velocity_{};
  float gravityScale_ = 1;
  bool freezeRotation_ = false;
  float mass_ = 1;
  Body* body_ = nullptr;
};

}  // namespace df
