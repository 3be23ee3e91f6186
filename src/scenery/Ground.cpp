#include "scenery/Ground.h"

#include "gameflow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/presentation/ScrollingTexture.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"

namespace deepfall {

namespace {
// A restart holds the ground this long, then starts it at a fast speed that eases for a while.
constexpr float kRestartHold = 1.05f;
constexpr float kRestartSpeed = 0.6f;
constexpr float kRestartEase = 6;
// Below this the eased speed gives way to the run's own speed.
constexpr float kEaseFloor = 0.175f;
}  // namespace

void Ground::onCreate() {
  rend = gameObject().get<df::ScrollingTexture>();
  if (engine().prefs().getInt("firstStart") == 1) {
    delayMove = true;
    delayNormalMove = true;
    start(DelayMove());
  }
}

df::Sequence Ground::DelayMove() {
  co_await df::waitSeconds(kRestartHold);
  delayMove = false;
  scrollSpeed = kRestartSpeed;
  co_await df::waitSeconds(kRestartEase);
  delayNormalMove = false;
}

void Ground::onUpdate() {
  const float dt = time().deltaTime;
  const float target = gm->groundScrollSpeedIncrementer;
  if (scrollSpeed > kEaseFloor && delayNormalMove)
    scrollSpeed = df::lerp(scrollSpeed, target, dt);
  else
    scrollSpeed = target;
  if (bs->PlayerDead || delayMove) {
    scrollSpeed = 0;
    return;
  }
  rend->offset.x += scrollSpeed * dt;
}

const df::FieldTable& Ground::fields() const {
  static const df::FieldTable table{
      {"scrollSpeed", &Ground::scrollSpeed},
      {"delayMove", &Ground::delayMove},
      {"delayNormalMove", &Ground::delayNormalMove},
      {"rend", &Ground::rend, df::Need::Own},
      {"bs", &Ground::bs},
      {"gm", &Ground::gm},
  };
  return table;
}

}  // namespace deepfall
