#include "gameflow/GameController.h"

#include "hazards/CoinSpawner.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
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

  if (stepTwo && bs && !bs->PlayerDead) {
    stepOne = false;
    show(SwipeArrow, true);
    show(TapDodgeTxt, true);
    if (bs->dashedLP || bs->dashedRP) {
      stepTwo = false;
      stepThree = true;
      start(TutTwo());
    }
  }

  if (stepThree && bs && bs->pressed && stepThreeHalf && time().timeScale >= kHeldTimeScale) {
    show(pressScreenTut, false);
    if (p && p->pReadyFlashAnim) p->pReadyFlashAnim->setBool("HoldDownBool", false);
    show(HoldForSpeed, false);
    stepThree = false;
    stepFour = true;
    start(TutThree());
    start(TutFour());
  }

  if (stepFour && p && p->activeP) {
    stepFour = false;
    stepFive = true;
    show(Collect, false);
    if (cs) cs->Tut();
  }

  if (stepFive) {
    show(DoubleForPower, true);
    if (bs && bs->Ppressed) {
      stepFive = false;
      show(Go, true);
      tutRunning = false;
      show(DoubleForPower, false);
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
  if (bs && bs->strike == 0) {
    show(tick, true);
    co_await df::waitSeconds(1);
    show(tick, false);
    co_await df::waitSeconds(0.5f);
    show(Collect, false);
    stepTwo = true;
    co_return;
  }
  if (tutAnim) tutAnim->setTrigger("TrigTut");
  show(Cross, true);
  co_await df::waitSeconds(1);
  show(Cross, false);
  co_await df::waitSeconds(4);
  Component::scene().instantiate(hazard, {0, -3, 0}, transform().rotation());
  co_await df::waitSeconds(3);
  co_await df::waitSeconds(0.5f);
  if (bs && !bs->PlayerDead) stepTwo = true;
}

// After the dash: the tick, then the hold hints; the hold counts once they have been up 3 s.
df::Sequence GameController::TutTwo() {
  show(SwipeArrow, false);
  show(TapDodgeTxt, false);
  co_await df::waitSeconds(1);
  show(tick, true);
  co_await df::waitSeconds(1);
  show(tick, false);
  show(HoldForSpeed, true);
  show(pressScreenTut, true);
  if (stepTwo) co_return;
  stepThree = true;
  co_await df::waitSeconds(3);
  stepThreeHalf = true;
}

df::Sequence GameController::TutThree() {
  co_await df::waitSeconds(1);
  show(tick, true);
  co_await df::waitSeconds(1);
  show(tick, false);
}

df::Sequence GameController::TutFour() {
  co_await df::waitSeconds(3);
  show(Collect, true);
  if (cs) cs->Tut();
}

df::Sequence GameController::TutFive() {
  co_await df::waitSeconds(4);
  show(Go, false);
}

}  // namespace deepfall
