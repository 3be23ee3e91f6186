#include "player/PowerBar.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Animator.h"
#include "player/Bird.h"

namespace deepfall {

namespace {
// Level gained per game second while the boost is on, and drained per game second during a smash.
constexpr float kBoostFeed = 0.01f;
constexpr float kDrainRate = 0.13f;
// The shown fill of a full meter, and the level a smash starts draining from at most.
constexpr float kFull = 0.99f;
// From this level up a smashing meter glows red instead of fading with the level.
constexpr float kRedFrom = 0.8f;
constexpr float kRedGreen = 0.19f;
constexpr float kRedAlpha = 0.8f;
// Real seconds: no drain at the start of a smash, none across a biome change, and the revive's smash.
constexpr double kFreeTime = 2;
constexpr double kBiomePause = 3;
constexpr double kReviveSmash = 3.2;

}  // namespace

void PowerBar::onStart() {
  FullBar2 = gameObject().get<df::UIImage>();
  power = maxPower;
}

// The meter update. While filling, the shown fill is the level of the frame before.
void PowerBar::onUpdate() {
  const float ft = time().deltaTime;
  if (bir->gainPowerBoost) power += kBoostFeed * ft;
  if (fillBarCopy >= 1) doit();
  if (!activeP) {
    ShowFill();
    return;
  }
  // Ready, or in the smash's white flash: the meter waits.
  if (!bir->PpressedDupe) return;
  if (bir->revivePowerTime) {
    if (!reviveP) {
      start(revPTimer());
    } else {
      source->setEnabled(true);
      bir->pressed = false;
    }
    return;
  }
  if (!freePowerTimeOver) start(FreeBoostTime());
  SetReadyEffects(false);
  if (power >= 0) {
    source->setEnabled(true);
    bir->pressed = false;  // no hold during a smash
    if (power > kFull) power = kFull;
    if (!freePowerTime && !pausePowerBetweenLevel) power -= kDrainRate * ft;
    ShowFill();
    if (!bir->freezeVoosh) {
      if (power < kRedFrom)
        image->color.a = power;
      else
        image->color = {1, kRedGreen, image->color.b, kRedAlpha};
    }
  }
  if (power <= 0) SmashEnded();
}

void PowerBar::ShowFill() {
  FullBar2->fillAmount = fillBarCopy;
  fillBarCopy = maxPower + power;
}

// The level may go on rising while ready; the meter shows full until the smash drains it.
void PowerBar::doit() {
  FullBar2->fillAmount = kFull;
  fillBarCopy = kFull;
  SetReadyEffects(true);
  activeP = true;
}

void PowerBar::SetReadyEffects(bool on) {
  if (on) {
    if (df::Animator* a = Voosh->get<df::Animator>()) a->setEnabled(true);
    pReadyFlashAnim->setBool("flashPReadyBool", true);
    pReadyFlashBarAnim->setBool("pulsePowerBarBool", true);
  } else {
    pReadyFlashBarAnim->setBool("pulsePowerBarBool", false);
    pReadyFlashAnim->setBool("flashPReadyBool", false);
    if (df::Animator* a = Voosh->get<df::Animator>()) a->setEnabled(false);
  }
}

// The meter ran empty: the cool-down, and no new smash for a while.
void PowerBar::SmashEnded() {
  source->setEnabled(false);
  bir->cooling();
  image->color.a = 0;
  bir->preventPowerAfter();
  bir->PpressedDupe = false;
  bir->Ppressed = false;
  activeP = false;
  smash = false;
  freePowerTimeOver = false;
}

void PowerBar::doitRevive() { activeP = true; }

// Unlike a normal end, the revive's smash leaves the level alone and allows the next smash at once.
void PowerBar::RevivePowerEndStuff() {
  bir->revivePowerTime = false;
  source->setEnabled(false);
  bir->cooling();
  image->color.a = 0;
  bir->PpressedDupe = false;
  bir->Ppressed = false;
  activeP = false;
  smash = false;
  freePowerTimeOver = false;
}

void PowerBar::PausePower() { start(pausePower()); }

// Real time: pausing the game does not stretch the free start of a smash.
df::Sequence PowerBar::FreeBoostTime() {
  freePowerTime = true;
  freePowerTimeOver = true;
  co_await df::waitRealSeconds(kFreeTime);
  freePowerTime = false;
}

df::Sequence PowerBar::pausePower() {
  pausePowerBetweenLevel = true;
  co_await df::waitRealSeconds(kBiomePause);
  pausePowerBetweenLevel = false;
}

df::Sequence PowerBar::revPTimer() {
  reviveP = true;
  co_await df::waitRealSeconds(kReviveSmash);
  RevivePowerEndStuff();
  reviveP = false;
}

const df::FieldTable& PowerBar::fields() const {
  static const df::FieldTable table{
      {"source", &PowerBar::source},
      {"Voosh", &PowerBar::Voosh},
      {"FullBar2", &PowerBar::FullBar2, df::Need::Start},
      {"maxPower", &PowerBar::maxPower},
      {"activeP", &PowerBar::activeP},
      {"fillBarCopy", &PowerBar::fillBarCopy},
      {"smash", &PowerBar::smash},
      {"pausePowerBetweenLevel", &PowerBar::pausePowerBetweenLevel},
      {"freePowerTime", &PowerBar::freePowerTime},
      {"freePowerTimeOver", &PowerBar::freePowerTimeOver},
      {"image", &PowerBar::image},
      {"reviveP", &PowerBar::reviveP},
      {"pReadyFlashAnim", &PowerBar::pReadyFlashAnim},
      {"pReadyFlashBarAnim", &PowerBar::pReadyFlashBarAnim},
      {"bir", &PowerBar::bir},
  };
  return table;
}

}  // namespace deepfall
