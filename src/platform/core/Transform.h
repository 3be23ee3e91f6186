#pragma once

#include "platform/core/Math.h"

namespace df {

class GameObject;

// Placement of an object relative to its parent: position, rotation about z in degrees, scale.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition{};
  float localRotation = 0;  // degrees about z
  Vec3 localScale{1, 1, 1};

  // World placement, through every parent.
  Vec3 position() const;
  void setPosition(Vec3 world);
  float rotation() const;
  void setRotation(float worldDegrees);
  Vec3 lossyScale() const;

  // Converts between this object's parent space and world space.
  Vec3 parentToWorld(Vec3 local) const;
  Vec3 worldToParent(Vec3 world) const;
  // Converts between this object's own space (where its children sit) and world space.
  Vec3 localToWorld(Vec3 point) const;
  Vec3 worldToLocal(Vec3 world) const;

 private:
  GameObject& owner_;
};

}  // namespace df
