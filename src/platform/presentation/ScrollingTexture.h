#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

// A material's texture offset, moved by game code to scroll a repeating picture.
class ScrollingTexture : public Component {
 public:
  explicit ScrollingTexture(GameObject& owner) : Component(owner) {}
  Vec2 offset{};
};

}  // namespace df
