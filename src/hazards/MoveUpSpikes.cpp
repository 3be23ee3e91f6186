/*
 * Moves a rising object upward each frame and handles the smashing of spike walls. Activation
 * copies the current spike speed from the game controller, then resets the object according to its
 * tag, so pooled walls can be used again. Updates apply that speed until the character dies. A
 * smash switches the colliders off and starts a sequence that deactivates the wall, and the next
 * activation undoes those changes.
 */
#include "hazards/MoveUpSpikes.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/HazardReach.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/SpriteRenderer.h"
#include "player/Bird.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {
// Walls placed this close to a side are pulled flush against that shaft wall.
constexpr float kSnapRightFrom = 1.4f;
constexpr float kSnapLeftFrom = -2.1f;
constexpr df::Vec3 kRightSnap{2.2f, -3.8f, 0};
constexpr df::Vec3 kLeftSnap{-2.8f, -3.8f, 0};
constexpr df::Vec3 kFlagStart{3.5f, -3.8f, 0};
constexpr double kFlagLifetime = 20;
constexpr float kSmashPower = 0.11f;
constexpr float kBreakPitch = 1.3f;

// Gives null both when no object has the tag and when the tagged object lacks a T.
template <class T>
T* onTagged(df::Scene& scene, const char* tag) {
  df::GameObject* o = scene.findWithTag(tag);
  return o ? o->get<T>() : nullptr;
}
}  // namespace

void MoveUpSpikes::onCreate() {
  ren = gameObject().get<df::SpriteRenderer>();
  exploAnim = gameObject().get<df::Animator>();
  BoxCol = gameObject().get<df::BoxCollider2D>();
  EdgeCol = gameObject().get<df::EdgeCollider2D>();
  other = onTagged<Bird>(scene(), tag::kPlayer);
  gm = onTagged<GameController>(scene(), tag::kGameController);
}

void MoveUpSpikes::onActivate() {
  // Each wall keeps the speed of the ramp at the moment it comes.
  speed = gm->secondSpikeSpeedMulti;
  if (gameObject().compareTag(tag::kSpikeWall)) {
    // A wall back from the pool looks whole again.
    if (exploAnim) exploAnim->setEnabled(false);
    ren->setSprite(wallObSprite);
    ren->color.a = 1;
    if (BoxCol) BoxCol->setEnabled(true);
    if (EdgeCol) EdgeCol->setEnabled(true);
    df::Vec3& at = transform().localPosition;
    // The snap replaces the height too: a wall at x 1.8 goes to (2.2, -3.8), while one at x 0
    // stays where it was placed. Neither snapped x meets the other test, so the order of the two
    // checks is free.
    if (at.x > kSnapRightFrom) at = kRightSnap;
    if (at.x < kSnapLeftFrom) at = kLeftSnap;
  } else if (gameObject().compareTag(tag::kFlagpole)) {
    transform().localPosition = kFlagStart;
    // Unlike a smashed wall, which is only deactivated, the flagpole is destroyed 20 seconds after
    // activation.
    scene().destroy(gameObject(), kFlagLifetime);
  }
}

void MoveUpSpikes::onUpdate() {
  if (other && other->PlayerDead) {
    // The zero lasts until the next activation reads the ramp again.
    speed = 0;
    return;
  }
  df::Vec3 at = transform().position();
  at.y += speed * time().deltaTime;
  transform().setPosition(at);
  returnBeyondReach(gameObject(), at.y);
}

void MoveUpSpikes::ExplodeWall() {
  if (!gameObject().compareTag(tag::kSpikeWall)) return;
  // Walls give power even during the revive's power time.
  PowerBar::power += kSmashPower;
  // With the colliders off at once, the wall can't be hit again during the 1.6 seconds it stays
  // active. It keeps rising meanwhile.
  if (BoxCol) BoxCol->setEnabled(false);
  if (EdgeCol) EdgeCol->setEnabled(false);
  if (exploAnim) exploAnim->setEnabled(true);
  // Started before the check for clips, so a wall without sounds is still deactivated.
  start(explodeDisableLength());
  if (exploAnim) exploAnim->setTrigger("WallObExploTrig");
  if (explo.empty()) return;
  // The upper bound is exclusive: three clips give index 0, 1 or 2.
  shootClip = explo[static_cast<std::size_t>(engine().random().range(0, static_cast<int>(explo.size())))];
  if (source) {
    source->clip = shootClip;
    source->pitch = kBreakPitch;
    source->play();
  }
}

df::Sequence MoveUpSpikes::explodeDisableLength() {
  co_await df::waitSeconds(1);
  if (exploAnim) exploAnim->setTrigger("WallObBackTrig");
  co_await df::waitSeconds(0.6);
  // Runs 1 + 0.6 seconds after the smash; only now may the pool hand the wall out again.
  gameObject().setActive(false);
}

const df::FieldTable& MoveUpSpikes::fields() const {
  static const df::FieldTable table{
      {"speed", &MoveUpSpikes::speed},
      {"source", &MoveUpSpikes::source, df::Need::Optional},
      {"ren", &MoveUpSpikes::ren, df::Need::Own},
      {"wallObSprite", &MoveUpSpikes::wallObSprite, df::Need::Optional},
      {"exploAnim", &MoveUpSpikes::exploAnim, df::Need::Optional},
      // None once the character is gone: it is destroyed a while after its death.
      {"other", &MoveUpSpikes::other, df::Need::Optional},
      {"gm", &MoveUpSpikes::gm, df::Need::Own},
  };
  return table;
}

}  // namespace deepfall
