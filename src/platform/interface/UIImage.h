#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace df {

struct Sprite;

// An interface picture, optionally filled part-way (a meter).
class UIImage : public Component {
 public:
  explicit UIImage(GameObject& owner, const Sprite* sprite = nullptr) : Component(owner), sprite(sprite) {}
  const Sprite* sprite;
  Color color{};
  float fillAmount = 1;  // 0..1
  Vec2 size{100, 100};   // pixels of the reference screen
};

}  // namespace df
