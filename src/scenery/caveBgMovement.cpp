#include "scenery/caveBgMovement.h"

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/presentation/Light.h"
#include "platform/presentation/ScrollingTexture.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"

namespace deepfall {

namespace {
// A restart holds the rocky background this long, then starts it fast.
constexpr float kRestartHold = 1.05f;
constexpr float kRestartSpeed = -0.3f;
// The run's starting background speed; only a faster (more negative) speed eases.
constexpr float kEaseFrom = -0.08f;

struct LightLook {
  df::Color color;
  float intensity;
};

// Hell glows green or red; every other biome leaves the light white and off.
LightLook lightFor(int biome) {
  switch (biome) {
    case 5:
      return {{0, 1, 0, 1}, 2};
    case 4:
      return {{1, 0, 0, 1}, 0.6f};
    default:
      return {{1, 1, 1, 1}, 0};
  }
}

df::Color lerp(df::Color from, df::Color to, float f) {
  return {df::lerp(from.r, to.r, f), df::lerp(from.g, to.g, f), df::lerp(from.b, to.b, f), df::lerp(from.a, to.a, f)};
}
}  // namespace

void caveBgMovement::onStart() {
  if (engine().prefs().getInt("firstStart") == 1 && gameObject().compareTag(tag::kRockyBackground)) {
    delayMovement = true;
    start(DelayMove());
  }
}

df::Sequence caveBgMovement::DelayMove() {
  co_await df::waitSeconds(kRestartHold);
  delayMovement = false;
  bgSpeedY = kRestartSpeed;
}

void caveBgMovement::onUpdate() {
  const float dt = time().deltaTime;
  if (bgSpeedY < kEaseFrom && gameObject().compareTag(tag::kRockyBackground) && !gm->easyScene1)
    bgSpeedY = df::lerp(bgSpeedY, gm->bgScrollSpeedIncrementer, dt / 2);
  else
    bgSpeedY = gm->bgScrollSpeedIncrementer;

  if (df::Light* light = this->light()) {
    const LightLook target = lightFor(gm->scene);
    light->color = lerp(light->color, target.color, dt);
    light->intensity = df::lerp(light->intensity, target.intensity, dt);
  }
  if (bs->PlayerDead || delayMovement) bgSpeedY = 0;
  bgRend->offset.y += bgSpeedY * dt;
}

df::Light* caveBgMovement::light() {
  // Looked for again while there is none yet: one may be added later.
  if (dirLight != lightOwner_ || !light_) {
    lightOwner_ = dirLight;
    light_ = dirLight->get<df::Light>();
  }
  return light_;
}

void caveBgMovement::DisableWall() {
  gm->TurnOnWall();
  gameObject().setActive(false);
}

const df::FieldTable& caveBgMovement::fields() const {
  static const df::FieldTable table{
      {"bgSpeedY", &caveBgMovement::bgSpeedY},
      {"dirLight", &caveBgMovement::dirLight},
      {"delayMovement", &caveBgMovement::delayMovement},
      {"bgRend", &caveBgMovement::bgRend},
      {"gm", &caveBgMovement::gm},
      {"bs", &caveBgMovement::bs},
  };
  return table;
}

}  // namespace deepfall
