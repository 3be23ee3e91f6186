#include "gameflow/GameController.h"

#include "hazards/CoinSpawner.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "player/Bird.h"
#include "player/PowerBar.h"

namespace deepfall {

namespace {

void setShown(df::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// Holding the screen has sped the fall up this far.
constexpr float kHeldTimeScale = 1.4f;

}  // namespace

// The five steps, each raised by the one before: dodge, dash, hold, collect, power.
void GameController::TutorialSteps() {
  if (!stepOne && !stepTwo && !stepThree && !stepFour && !stepFive) start(TutOne());

  if (stepTwo && bs && !bs->PlayerDead) {
    stepOne = false;
    setShown(SwipeArrow, true);
    setShown(TapDodgeTxt, true);
    if (bs->dashedLP || bs->dashedRP) {
      stepTwo = false;
      stepThree = true;
      start(TutTwo());
    }
  }

  if (stepThree && bs && bs->pressed && stepThreeHalf && time().timeScale >= kHeldTimeScale) {
    setShown(pressScreenTut, false);
    if (p && p->pReadyFlashAnim) p->pReadyFlashAnim->setBool("HoldDownBool", false);
    setShown(HoldForSpeed, false);
    stepThree = false;
    stepFour = true;
    start(TutThree());
    start(TutFour());
  }

  if (stepFour && p && p->activeP) {
    stepFour = false;
    stepFive = true;
    setShown(Collect, false);
    if (cs) cs->Tut();
  }

  if (stepFive) {
    setShown(DoubleForPower, true);
    if (bs && bs->Ppressed) {
      stepFive = false;
      setShown(Go, true);
      tutRunning = false;
      setShown(DoubleForPower, false);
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
    setShown(tick, true);
    co_await df::waitSeconds(1);
    setShown(tick, false);
    co_await df::waitSeconds(0.5f);
    setShown(Collect, false);
    stepTwo = true;
    co_return;
  }
  if (tutAnim) tutAnim->setTrigger("TrigTut");
  setShown(Cross, true);
  co_await df::waitSeconds(1);
  setShown(Cross, false);
  co_await df::waitSeconds(4);
  Component::scene().instantiate(hazard, {0, -3, 0}, transform().rotation());
  co_await df::waitSeconds(3);
  co_await df::waitSeconds(0.5f);
  if (bs && !bs->PlayerDead) stepTwo = true;
}

// After the dash: the tick, then the hold hints; the hold counts once they have been up 3 s.
df::Sequence GameController::TutTwo() {
  setShown(SwipeArrow, false);
  setShown(TapDodgeTxt, false);
  co_await df::waitSeconds(1);
  setShown(tick, true);
  co_await df::waitSeconds(1);
  setShown(tick, false);
  setShown(HoldForSpeed, true);
  setShown(pressScreenTut, true);
  if (stepTwo) co_return;
  stepThree = true;
  co_await df::waitSeconds(3);
  stepThreeHalf = true;
}

df::Sequence GameController::TutThree() {
  co_await df::waitSeconds(1);
  setShown(tick, true);
  co_await df::waitSeconds(1);
  setShown(tick, false);
}

df::Sequence GameController::TutFour() {
  co_await df::waitSeconds(3);
  setShown(Collect, true);
  if (cs) cs->Tut();
}

df::Sequence GameController::TutFive() {
  co_await df::waitSeconds(4);
  setShown(Go, false);
}

}  // namespace deepfall
