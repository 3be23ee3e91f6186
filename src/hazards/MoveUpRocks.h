#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace df {
class Animator;
class AudioSource;
class ParticleSystem;
class PolygonCollider2D;
class SpriteRenderer;
struct AudioClip;
struct Sprite;
}  // namespace df

namespace deepfall {

class Bird;
class GameController;
class JsonData;

// A rising rock: each time the spawner activates it, it takes the size and speed of the current
// recorded rock and dresses itself for the biome; a smash blows it up and returns it to the pool.
class MoveUpRocks : public df::Component {
 public:
  explicit MoveUpRocks(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "MoveUpRocks"; }
  const df::FieldTable& fields() const override;

  void onCreate() override;
  void onActivate() override;
  void onUpdate() override;

  // Smashed by the character; `wActive` is true during the revive's power time, which gives no power.
  void Explode(bool wActive);
  df::Sequence explodeDisableLength();
  // Gives a small rock a cracked look now and then.
  void changeTex();

  JsonData* jd = nullptr;
  std::vector<const df::AudioClip*> explo;

 private:
  const df::AudioClip* shootClip = nullptr;

 public:
  df::AudioSource* source = nullptr;
  df::SpriteRenderer* rend = nullptr;
  float speed2 = 0;
  Bird* other = nullptr;
  GameController* gm = nullptr;

 private:
  df::PolygonCollider2D* PolyCol = nullptr;
  df::Animator* exploAnim = nullptr;

 public:
  df::ParticleSystem* fire1 = nullptr;
  df::ParticleSystem* fire2 = nullptr;
  df::ParticleSystem* fire3 = nullptr;

 private:
  df::ParticleSystem* pMain = nullptr;

 public:
  bool breakable = false;
  const df::Sprite* norm = nullptr;
  const df::Sprite* crack = nullptr;
  int rand = 0;

 private:
  void show(std::size_t child, bool on);
  void selectFire(df::ParticleSystem* fire, float bigLifetime, float smallLifetime);
};

}  // namespace deepfall
