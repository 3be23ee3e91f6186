#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

class Rigidbody2D;

// Keeps the own body within `distance` of an anchor on a connected body (or of a fixed world
// point when there is none). Disabling it lets go.
class DistanceJoint2D : public Component {
 public:
  explicit DistanceJoint2D(GameObject& owner) : Component(owner) {}

  Rigidbody2D* connectedBody = nullptr;
  Vec2 anchor{};           // on the own body, local
  Vec2 connectedAnchor{};  // on the connected body (local) or in the world
  float distance = 1;
  bool maxDistanceOnly = false;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

  struct Joint;
  Joint* joint() const { return joint_; }

 private:
  friend class PhysicsWorld;
  Joint* joint_ = nullptr;
};

}  // namespace df
