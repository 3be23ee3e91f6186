#include "gameflow/GameController.h"

#include "hazards/CoinSpawner.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/Animator.h"
#include "player/Bird.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {

// Holding the screen has sped the fall up this far.
constexpr float kHeldTimeScale = 1.4f;

}  // namespace

// The five steps, each raised by the one before: dodge, dash, hold, collect, power.
void GameController::TutorialSteps() {
  if (!stepOne && !stepTwo && !stepThree && !stepFour && !stepFive) start(TutOne());

  if (stepTwo && !bs->PlayerDead) {
    stepOne = false;
    SwipeArrow->setActive(true);
    TapDodgeTxt->setActive(true);
    if (bs->dashedLP || bs->dashedRP) {
      stepTwo = false;
      stepThree = true;
      start(TutTwo());
    }
  }

  if (stepThree && bs->pressed && stepThreeHalf && time().timeScale >= kHeldTimeScale) {
    pressScreenTut->setActive(false);
    p->pReadyFlashAnim->setBool("HoldDownBool", false);
    HoldForSpeed->setActive(false);
    stepThree = false;
    stepFour = true;
    start(TutThree());
    start(TutFour());
  }

  if (stepFour && p->activeP) {
    stepFour = false;
    stepFive = true;
    Collect->setActive(false);
    cs->Tut();
  }

  if (stepFive) {
    DoubleForPower->setActive(true);
    if (bs->Ppressed) {
      stepFive = false;
      Go->setActive(true);
      tutRunning = false;
      DoubleForPower->setActive(false);
      start(TutFive());
    }
  }
}

// Step one: a rock comes up to be dodged; a hit shows the hint again and sends a second rock.
df::Sequence GameController::TutOne() {
  stepOne = true;
  co_await df::waitSeconds(8);
  Component::scene().instantiate(hazard, {0, -3, 0}, transform().rotation());
  co_await df::waitSeconds(3);
  if (bs->strike == 0) {
    tick->setActive(true);
    co_await df::waitSeconds(1);
    tick->setActive(false);
    co_await df::waitSeconds(0.5f);
    Collect->setActive(false);
    stepTwo = true;
    co_return;
  }
  tutAnim->setTrigger("TrigTut");
  Cross->setActive(true);
  co_await df::waitSeconds(1);
  Cross->setActive(false);
  co_await df::waitSeconds(4);
  Component::scene().instantiate(hazard, {0, -3, 0}, transform().rotation());
  co_await df::waitSeconds(3);
  co_await df::waitSeconds(0.5f);
  if (!bs->PlayerDead) stepTwo = true;
}

// After the dash: the tick, then the hold hints; the hold counts once they have been up 3 s.
df::Sequence GameController::TutTwo() {
  SwipeArrow->setActive(false);
  TapDodgeTxt->setActive(false);
  co_await df::waitSeconds(1);
  tick->setActive(true);
  co_await df::waitSeconds(1);
  tick->setActive(false);
  HoldForSpeed->setActive(true);
  pressScreenTut->setActive(true);
  if (stepTwo) co_return;
  stepThree = true;
  co_await df::waitSeconds(3);
  stepThreeHalf = true;
}

df::Sequence GameController::TutThree() {
  co_await df::waitSeconds(1);
  tick->setActive(true);
  co_await df::waitSeconds(1);
  tick->setActive(false);
}

df::Sequence GameController::TutFour() {
  co_await df::waitSeconds(3);
  Collect->setActive(true);
  cs->Tut();
}

df::Sequence GameController::TutFive() {
  co_await df::waitSeconds(4);
  Go->setActive(false);
}

}  // namespace deepfall
