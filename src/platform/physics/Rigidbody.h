#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A 3D body, outside the 2D physics world: no colliders, no gravity, no contacts. Each physics step
// moves its object by its velocity (world units per second) over the step.
class Rigidbody : public Component {
 public:
  explicit Rigidbody(GameObject& owner) : Component(owner) {}

  void onPhysicsStep() override;

  Vec3 velocity{};
};

}  // namespace df
