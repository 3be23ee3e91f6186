#pragma once

#include "platform/core/Component.h"

namespace df {
class Random;
class Rigidbody2D;
}  // namespace df

namespace deepfall {

// A fireball tossed upward once, as a plain force through one physics step; it burns out after a while.
class fireBall : public df::Component {
 public:
  explicit fireBall(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "fireBall"; }
  const df::FieldTable& fields() const override;

  void onStart() override;
  void onPhysicsStep() override {}

  // The upward force of one toss: a whole number from 100 to 199.
  static float upwardForce(df::Random& random);

  df::Rigidbody2D* rb = nullptr;

  static constexpr double kLifetime = 7;
};

}  // namespace deepfall
