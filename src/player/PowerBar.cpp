#include "player/PowerBar.h"

#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/GameObject.h"
#include "platform/ShownFields.h"
#include "platform/Time.h"
#include "platform/UIImage.h"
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

void setFlag(df::Animator* a, const char* name, bool on) {
  if (a) a->setBool(name, on);
}
}  // namespace

void PowerBar::onStart() {
  FullBar2 = gameObject().get<df::UIImage>();
  power = maxPower;
}

// The meter update. While filling, the shown fill is the level of the frame before.
void PowerBar::onUpdate() {
  const float ft = time().deltaTime;
  if (bir && bir->gainPowerBoost) power += kBoostFeed * ft;
  if (fillBarCopy >= 1) doit();
  if (!activeP) {
    ShowFill();
    return;
  }
  // Ready, or in the smash's white flash: the meter waits.
  if (!bir || !bir->PpressedDupe) return;
  if (bir->revivePowerTime) {
    if (!reviveP) {
      start(revPTimer());
    } else {
      if (source) source->setEnabled(true);
      bir->pressed = false;
    }
    return;
  }
  if (!freePowerTimeOver) start(FreeBoostTime());
  SetReadyEffects(false);
  if (power >= 0) {
    if (source) source->setEnabled(true);
    bir->pressed = false;  // no hold during a smash
    if (power > kFull) power = kFull;
    if (!freePowerTime && !pausePowerBetweenLevel) power -= kDrainRate * ft;
    ShowFill();
    if (!bir->freezeVoosh && image) {
      if (power < kRedFrom)
        image->color.a = power;
      else
        image->color = {1, kRedGreen, image->color.b, kRedAlpha};
    }
  }
  if (power <= 0) SmashEnded();
}

void PowerBar::ShowFill() {
  if (FullBar2) FullBar2->fillAmount = fillBarCopy;
  fillBarCopy = maxPower + power;
}

// The level may go on rising while ready; the meter shows full until the smash drains it.
void PowerBar::doit() {
  if (FullBar2) FullBar2->fillAmount = kFull;
  fillBarCopy = kFull;
  SetReadyEffects(true);
  activeP = true;
}

void PowerBar::SetReadyEffects(bool on) {
  if (on) {
    if (df::Animator* a = Voosh ? Voosh->get<df::Animator>() : nullptr) a->setEnabled(true);
    setFlag(pReadyFlashAnim, "flashPReadyBool", true);
    setFlag(pReadyFlashBarAnim, "pulsePowerBarBool", true);
  } else {
    setFlag(pReadyFlashBarAnim, "pulsePowerBarBool", false);
    setFlag(pReadyFlashAnim, "flashPReadyBool", false);
    if (df::Animator* a = Voosh ? Voosh->get<df::Animator>() : nullptr) a->setEnabled(false);
  }
}

// The meter ran empty: the cool-down, and no new smash for a while.
void PowerBar::SmashEnded() {
  if (source) source->setEnabled(false);
  if (bir) bir->cooling();
  if (image) image->color.a = 0;
  if (bir) {
    bir->preventPowerAfter();
    bir->PpressedDupe = false;
    bir->Ppressed = false;
  }
  activeP = false;
  smash = false;
  freePowerTimeOver = false;
}

void PowerBar::doitRevive() { activeP = true; }

// Unlike a normal end, the revive's smash leaves the level alone and allows the next smash at once.
void PowerBar::RevivePowerEndStuff() {
  if (bir) bir->revivePowerTime = false;
  if (source) source->setEnabled(false);
  if (bir) bir->cooling();
  if (image) image->color.a = 0;
  if (bir) {
    bir->PpressedDupe = false;
    bir->Ppressed = false;
  }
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

void PowerBar::describe(df::FieldList& f) {
  df::showSource(f, "source", source);
  df::showObject(f, "Voosh", Voosh);
  df::showImage(f, "FullBar2", FullBar2);
  f.add("maxPower", maxPower);
  f.add("activeP", activeP);
  f.add("fillBarCopy", fillBarCopy);
  f.add("smash", smash);
  f.add("pausePowerBetweenLevel", pausePowerBetweenLevel);
  f.add("freePowerTime", freePowerTime);
  f.add("freePowerTimeOver", freePowerTimeOver);
  df::showImage(f, "image", image);
  f.add("reviveP", reviveP);
  // References the scene or the start-up sets.
  f.refer("pReadyFlashAnim", pReadyFlashAnim);
  f.refer("pReadyFlashBarAnim", pReadyFlashBarAnim);
  f.refer("bir", bir);
}

}  // namespace deepfall
