#include "hazards/shake.h"

#include "gameflow/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"
#include "ui/Score.h"

namespace deepfall {

namespace {
// Heights are the pursuer's local y; steps are per frame, whatever the frame time or time scale.
constexpr float kTop = 16;             // it climbs up to here while the player speeds up
constexpr float kHoldCeiling = 16.5f;  // just above the top: holding here starts the stay at the top
constexpr float kHoldFloor = 15;
constexpr float kClimb = 0.02f;
constexpr float kCreepFirstBiome = 0.005f;
constexpr float kCreepLaterBiomes = 0.01f;
constexpr float kStrikeHeight = 12.4f;  // after a hit it drops quickly to here, then slowly on
constexpr float kStrikeDrop = 0.03f;
constexpr float kStrikeCreep = 0.005f;
constexpr float kDeathFloor = -7;  // the final descent runs through the character down to here
constexpr float kDeathDrop = 0.14f;
// A rock past world x 3, the shaft's right wall, stands still.
constexpr float kSpinMaxX = 3;
constexpr std::size_t kHazardDestroyer = 2;
}  // namespace

void shake::onStart() { start(rollStart()); }

void shake::onUpdate() {
  const bool paused = pause->paused;

  // Free movement.
  if (!bd->recentStrike && !deathStrike && !paused) {
    const bool held = bd->pressed || bd->Ppressed;
    if (!held && !gameMan->tutRunning) {
      if (gameMan->scene == 1)
        moveBy(-(kCreepFirstBiome + speed));
      else if (gameMan->scene >= 2)
        moveBy(-(kCreepLaterBiomes + speed));
    }
    if (held) {
      const float h = height();
      if (h <= kTop) {
        moveBy(kClimb);
      } else if (h <= kHoldCeiling && h >= kHoldFloor && !holdRock) {
        start(rollWait());
      } else {
        return;  // held at the top: the rock stops too
      }
    }
  }

  // Closing in after a hit.
  if (bd->recentStrike && !paused) {
    if (height() >= kStrikeHeight) moveBy(-kStrikeDrop);
    if (height() <= kStrikeHeight) moveBy(-kStrikeCreep);
  }

  // The final descent, clearing the hazards in its way.
  if (deathStrike && !paused) {
    if (gameObject().childCount() > kHazardDestroyer) gameObject().child(kHazardDestroyer).setActive(true);
    if (height() >= kDeathFloor) moveBy(-kDeathDrop);
  }

  if (rock->transform().position().x <= kSpinMaxX && time().timeScale != 0) rock->transform().localRotation += rotSpeed;
}

df::Sequence shake::rollStart() {
  holdRock = true;
  co_await df::waitSeconds(12);
  holdRock = false;
  sc->UpdateLeader();
}

df::Sequence shake::rollWait() {
  co_await df::waitSeconds(4);
  holdRock = true;
}

df::Sequence shake::rollAgain() {
  co_await df::waitSeconds(4);
  holdRock = false;
}

void shake::DisableHazardDestoyer() {
  if (gameObject().childCount() > kHazardDestroyer) gameObject().child(kHazardDestroyer).setActive(false);
}

float shake::height() const { return transform().localPosition.y; }

void shake::moveBy(float dy) {
  df::Vec3 p = transform().position();
  transform().setPosition({p.x, p.y + dy, 0});
}

const df::FieldTable& shake::fields() const {
  static const df::FieldTable table{
      {"speed", &shake::speed}, {"rotSpeed", &shake::rotSpeed},       {"holdRock", &shake::holdRock},
      {"rock", &shake::rock},   {"deathStrike", &shake::deathStrike}, {"bd", &shake::bd},
      {"sc", &shake::sc},       {"gameMan", &shake::gameMan},         {"pause", &shake::pause},
  };
  return table;
}

}  // namespace deepfall
