#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace df {

// A material's texture offset, moved by game code to scroll a repeating picture.
class ScrollingTexture : public Component {
 public:
  explicit ScrollingTexture(GameObject& owner) : Component(owner) {}
  Vec2 offset{};
};

}  // namespace df
