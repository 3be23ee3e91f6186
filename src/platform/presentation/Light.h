#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A global 2D light that tints the scene.
class Light : public Component {
 public:
  explicit Light(GameObject& owner) : Component(owner) {}
  Color color{};
  float intensity = 1;
};

}  // namespace df
