#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace df {
class Animator;
class AudioSource;
class BoxCollider2D;
class EdgeCollider2D;
class SpriteRenderer;
struct AudioClip;
struct Sprite;
}  // namespace df

namespace deepfall {

class Bird;
class GameController;

// A rising object at the spike speed of the moment it was activated: a spike wall (which snaps to
// a shaft wall near the edges and can be smashed), the best-score flagpole, or a side spike.
class MoveUpSpikes : public df::Component {
 public:
  explicit MoveUpSpikes(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "MoveUpSpikes"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onActivate() override;
  void onUpdate() override;

  // Smashed by the character; only spike walls break.
  void ExplodeWall();
  df::Sequence explodeDisableLength();

  std::vector<const df::AudioClip*> explo;

 private:
  const df::AudioClip* shootClip = nullptr;

 public:
  df::AudioSource* source = nullptr;

 private:
  df::SpriteRenderer* ren = nullptr;

 public:
  const df::Sprite* wallObSprite = nullptr;

 private:
  df::BoxCollider2D* BoxCol = nullptr;
  df::EdgeCollider2D* EdgeCol = nullptr;
  df::Animator* exploAnim = nullptr;

 public:
  float speed = 0;
  Bird* other = nullptr;
  GameController* gm = nullptr;
};

}  // namespace deepfall
