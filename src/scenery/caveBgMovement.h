#pragma once

#include "platform/core/Component.h"

namespace df {
class Light;
class ScrollingTexture;
}  // namespace df

namespace deepfall {

class Bird;
class GameController;

// Scrolls one biome background and tints the scene's light for its biome.
class caveBgMovement : public df::Component {
 public:
  explicit caveBgMovement(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "caveBgMovement"; }
  const df::FieldTable& fields() const override;

  void onStart() override;
  void onUpdate() override;

  // On a restart: holds the rocky background still, then lets it start fast.
  df::Sequence DelayMove();
  // Called when this background has finished leaving: shows the incoming biome's background and
  // hides this one.
  void DisableWall();

  float bgSpeedY = 0;
  df::ScrollingTexture* bgRend = nullptr;
  GameController* gm = nullptr;
  df::GameObject* dirLight = nullptr;
  Bird* bs = nullptr;

 private:
  // The light on `dirLight`, found once: an object's components stay as they are once added.
  df::Light* light();

  bool delayMovement = false;
  df::GameObject* lightOwner_ = nullptr;
  df::Light* light_ = nullptr;
};

}  // namespace deepfall
