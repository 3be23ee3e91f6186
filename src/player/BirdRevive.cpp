#include "gameflow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/interface/TextLabel.h"
#include "player/Bird.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {
// Real seconds: the tap layer keeps the button from an accidental tap for the first half second,
// then each of "3", "2" and "1" stays a second, so the offer lasts 3.5 s.
constexpr double kTapGuard = 0.5;
constexpr double kDigit = 1;
// Game seconds the temporary collider stays: longer than the revive's white flash.
constexpr double kTempCollider = 0.2;
}  // namespace

// The game is frozen at time scale 0 while the offer is open, so it counts on the real clock.
df::Sequence Bird::ReviveCountdown() {
  reviveCountdown->setText("4");
  gc->ShowBannerAd(false);
  co_await df::waitRealSeconds(kTapGuard);
  reviveButtonStopClickLayer->setActive(false);
  reviveCountdown->setText("3");
  co_await df::waitRealSeconds(kDigit);
  reviveCountdown->setText("2");
  co_await df::waitRealSeconds(kDigit);
  reviveCountdown->setText("1");
  co_await df::waitRealSeconds(kDigit);
  // A chosen revive is pending on its advert, which decides the outcome itself.
  if (reviveStrike) co_return;
  DeathStrikeStuff();
  time().timeScale = 1;
  pause->paused = false;
  pause->CalibrateVols(true);
}

void Bird::StopCountdown() {
  stop(reviveCountdownRun_);
  reviveCountdownRun_ = {};
  pause->paused = false;
  pause->CalibrateVols(true);
}

// Pushes the revived character free of a rock it may stand in.
df::Sequence Bird::TempColliderSoNoStuckOnRockAfterRevive() {
  tempCollObj->setActive(true);
  co_await df::waitSeconds(kTempCollider);
  tempCollObj->setActive(false);
}

}  // namespace deepfall
