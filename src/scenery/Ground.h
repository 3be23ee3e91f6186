#pragma once

#include "platform/core/Component.h"

namespace df {
class ScrollingTexture;
}

namespace deepfall {

class Bird;
class GameController;

// Scrolls the ground strip's texture at the run's ground speed.
class Ground : public df::Component {
 public:
  explicit Ground(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "Ground"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onUpdate() override;

  // On a restart: holds the ground still, then lets it start fast and ease down to the run's speed.
  df::Sequence DelayMove();

  // Adds `modifier` to the scroll speed.
  void SetSpeed(float modifier) { scrollSpeed += modifier; }

  float scrollSpeed = 0;
  df::ScrollingTexture* rend = nullptr;
  Bird* bs = nullptr;
  GameController* gm = nullptr;

 private:
  bool delayMove = false;
  bool delayNormalMove = false;
};

}  // namespace deepfall
