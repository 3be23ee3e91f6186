#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// An orthographic camera; its position is its object's.
class Camera : public Component {
 public:
  explicit Camera(GameObject& owner) : Component(owner) {}
  float orthographicSize = 5;  // half the visible height, in world units
  Color background{0, 0, 0, 1};
};

}  // namespace df
