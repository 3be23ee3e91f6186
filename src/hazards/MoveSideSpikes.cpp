/*
 * Slides a spike in a straight line to a fixed point in its parent's space. onCreate finds the
 * character and the run controller by tag, settles the speed and schedules the removal; onUpdate
 * then moves the spike each frame until the character dies.
 */
#include "hazards/MoveSideSpikes.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "player/Bird.h"

namespace deepfall {

namespace {
// Where the spike slides to, in its parent's space.
constexpr df::Vec2 kSlideTarget{-6, 8.66f};
constexpr double kLifetime = 7;

template <class T>
T* onTagged(df::Scene& scene, const char* tag) {
  df::GameObject* o = scene.findWithTag(tag);
  return o ? o->get<T>() : nullptr;
}
}  // namespace

void MoveSideSpikes::onCreate() {
  other = onTagged<Bird>(scene(), tag::kPlayer);
  gm = onTagged<GameController>(scene(), tag::kGameController);
  // Added once, so a later rise in spikeSpeedMulti does not reach spikes already out.
  speed += gm->spikeSpeedMulti;
  scene().destroy(gameObject(), kLifetime);
}

void MoveSideSpikes::onUpdate() {
  if (other && other->PlayerDead) {
    speed = 0;
    return;
  }
  df::Vec3& at = transform().localPosition;
  df::Vec2 to = kSlideTarget - df::Vec2{at.x, at.y};
  float step = speed * time().deltaTime;
  float distance = to.magnitude();
  // Snapping on the last step prevents overshoot and a division by zero. With 0.5 to go, a step of
  // 0.2 covers 0.4 of the gap, while 0.6 lands on the target.
  if (distance <= step || distance == 0) {
    at = {kSlideTarget.x, kSlideTarget.y, 0};
  } else {
    df::Vec2 moved = df::Vec2{at.x, at.y} + to * (step / distance);
    at = {moved.x, moved.y, 0};
  }
}

const df::FieldTable& MoveSideSpikes::fields() const {
  static const df::FieldTable table{
      {"speed", &MoveSideSpikes::speed},
      // None once the character is gone: it is destroyed a while after its death.
      {"other", &MoveSideSpikes::other, df::Need::Optional},
      {"gm", &MoveSideSpikes::gm, df::Need::Own},
  };
  return table;
}

}  // namespace deepfall
