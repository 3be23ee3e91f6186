#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

struct Sprite;

// Draws a sprite at its object's placement. No sprite draws nothing.
class SpriteRenderer : public Component {
 public:
  explicit SpriteRenderer(GameObject& owner, const Sprite* sprite = nullptr) : Component(owner), sprite_(sprite) {}
  const Sprite* sprite() const { return sprite_; }
  void setSprite(const Sprite* sprite) { sprite_ = sprite; }
  Color color{};
  bool flipX = false;
  int sortingOrder = 0;
  // False: keeps its own colours under the scene's light (the character stays itself in every biome).
  bool lit = true;
  // The sprite's name, or empty when there is none.
  const char* spriteName() const;

 private:
  const Sprite* sprite_;
};

}  // namespace df
