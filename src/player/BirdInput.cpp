#include "hazards/shake.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/ParticleSystem.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {
// The double-tap window and the guards, in game seconds.
constexpr double kDoubleTapWindow = 0.7;
// Game time adds up frame times in single precision; this absorbs the rounding.
constexpr double kTimeTolerance = 1e-6;
constexpr double kNoDashAfterResume = 1;
constexpr double kNoDashAfterSmash = 0.8;
constexpr double kNoSmashAfterSmash = 10;
// The hold charges up to this many seconds before the boost starts.
constexpr float kBoostAfter = 3;
// Where the blends lead: relaxed, held and smashing.
constexpr float kRelaxedTimeScale = 1, kHeldTimeScale = 1.8f, kSmashTimeScale = 3, kSmashJolt = 9;
constexpr float kRelaxedSpeed = 17, kHeldSpeed = 5, kSmashSpeed = 0;
constexpr float kRelaxedWindSize = 2, kFastWindSize = 70;
constexpr float kRelaxedWindSpeed = 0.6f, kFastWindSpeed = 1;
// Holding widens the view a little.
constexpr float kHeldZoom = 0.6f;
// Visual-root children shown by the hold and the smash.
constexpr std::size_t kSmashEffect = 3, kBoostEffect = 4, kHoldStartEffect = 7;

}  // namespace

// Only the first touch counts; each check stands alone, so one frame may pass more than one.
void Bird::SwipeCheck() {
  const df::Input& in = engine().input();
  if (in.touchCount() > 0 && in.getTouch(0).phase == df::TouchPhase::Began) {
    startPos = in.getTouch(0).position;
    onPress();
  }
  // A finger that rests and then moves is measured from where it rested.
  if (in.touchCount() > 0 && in.getTouch(0).phase == df::TouchPhase::Stationary) startPos = in.getTouch(0).position;
  if (in.touchCount() > 0 && in.getTouch(0).phase == df::TouchPhase::Ended) {
    direction = startPos - in.getTouch(0).position;
    onSwipeDash();
  }
}

// Every touch beginning counts toward a double tap, the first contact of a swipe too.
void Bird::onPress() {
  bool deathStrike = sk->deathStrike;
  if (doubleClickCounting) {
    // The window closes after this frame's reading of the touches; a touch 0.7 s or more after it
    // opened is too late even on the frame that closes it.
    bool inTime = time().time - doubleTapOpenedAt_ < kDoubleTapWindow - kTimeTolerance;
    if (inTime && !PlayerDead && !p->smash && !preventDoublePower && !revivePowerTime && !deathStrike) DoPowerSend();
    return;
  }
  if (p->activeP && !revivePowerTime && !deathStrike) start(DetectDouble());
}

// Only the sideways travel decides; how long the finger stayed or how far it went up or down does not.
void Bird::onSwipeDash() {
  if (PlayerDead || intro) return;
  if (direction.x < -kSwipeThreshold) {
    start(DashCool());
    start(DashedRight());
  } else if (direction.x > kSwipeThreshold) {
    start(DashCool());
    start(DashedLeft());
  }
}

df::Sequence Bird::DetectDouble() {
  doubleClickCounting = true;
  doubleTapOpenedAt_ = time().time;
  co_await df::waitSeconds(kDoubleTapWindow);
  doubleClickCounting = false;
}

// The press-and-hold control.
void Bird::onPressDashR() { pressed = true; }
void Bird::onRelease() { pressed = false; }

// Input guards. A guard started again while it runs is not extended: the first run to end clears it.
void Bird::PreventDoubleTapvoid() { start(PreventDoubleTap()); }

df::Sequence Bird::PreventDoubleTap() {
  preventDoubleTap = true;
  co_await df::waitSeconds(kNoDashAfterResume);
  preventDoubleTap = false;
}

df::Sequence Bird::PreventDash() {
  preventDash = true;
  co_await df::waitSeconds(kNoDashAfterSmash);
  preventDash = false;
}

void Bird::preventPowerAfter() { start(PreventDoublePower()); }

df::Sequence Bird::PreventDoublePower() {
  preventDoublePower = true;
  co_await df::waitSeconds(kNoSmashAfterSmash);
  preventDoublePower = false;
}

// The hold timer is a leaky charge: it rises while held, falls while released, and is never reset.
void Bird::HoldTimer() {
  const float ft = time().deltaTime;
  if (pressed) {
    if (sk->deathStrike) return;
    if (wooshCounter <= kBoostAfter) {
      wooshCounter += ft;
      if (!whispsStartVFX) {
        show(visualPart(kHoldStartEffect), true);
        whispsStartVFX = true;
      }
    } else if (!whispsBoostVFX) {
      if (whispsStartVFX) {
        show(visualPart(kHoldStartEffect), false);
        whispsStartVFX = false;
      }
      gainPowerBoost = true;
      pBarAnim->setBool("rattleBool", true);
      show(visualPart(kBoostEffect), true);
      source6->clip = airEffectSound;
      source6->volume = 0.02f;
      source6->pitch = 1.8f;
      source6->loop = true;
      source6->play();
      ArrowPart->setActive(true);
      whispsBoostVFX = true;
    }
    return;
  }
  if (wooshCounter >= 0) wooshCounter -= ft;
  if (whispsStartVFX) {
    show(visualPart(kHoldStartEffect), false);
    whispsStartVFX = false;
  }
  if (whispsBoostVFX) {
    gainPowerBoost = false;
    pBarAnim->setBool("rattleBool", false);
    show(visualPart(kBoostEffect), false);
    source6->loop = false;
    source6->pitch = 1;
    source6->pause();
    ArrowPart->setActive(false);
    whispsBoostVFX = false;
  }
}

// Relax, hold and smash blends, in this order: above time scale 1 the relax step pulls back every
// frame, so a held control settles just above 1.4 rather than at 1.8.
void Bird::BlendMotion() {
  const float ft = time().deltaTime;
  float& timeScale = time().timeScale;
  const bool paused = pause->paused;
  const bool menuOn = pause->enabled();
  df::ParticleSystem::MainModule& wind = winds->main;

  if (timeScale > 1 || (timeScale < 1 && !pressed && !Ppressed && !menuOn && !paused)) {
    wind.startSizeMultiplier = df::lerp(wind.startSizeMultiplier, kRelaxedWindSize, 3 * ft);
    wind.simulationSpeed = df::lerp(wind.simulationSpeed, kRelaxedWindSpeed, 3 * ft);
    movespeed = df::lerp(movespeed, kRelaxedSpeed, 3 * ft);
    timeScale = df::lerp(timeScale, kRelaxedTimeScale, 3 * ft);
    mainCam->orthographicSize = df::lerp(mainCam->orthographicSize, cameraZoomOutAmountIncrementer, 0.8f * ft);
  }

  if (pressed && !Ppressed && !paused) {
    wind.startSizeMultiplier = df::lerp(wind.startSizeMultiplier, kFastWindSize, 3 * ft);
    wind.simulationSpeed = df::lerp(wind.simulationSpeed, kFastWindSpeed, 3 * ft);
    movespeed = df::lerp(movespeed, kHeldSpeed, 3 * ft);
    timeScale = df::lerp(timeScale, kHeldTimeScale, 3 * ft);
    mainCam->orthographicSize =
        df::lerp(mainCam->orthographicSize, cameraZoomOutAmountIncrementer + kHeldZoom, 0.8f * ft);
  }

  if (Ppressed && !pressed && !paused && !freezeVoosh) {
    // Only the first smash of a character starts with the jolt.
    if (!fastPoostStart) {
      timeScale = kSmashJolt;
      fastPoostStart = true;
    }
    show(visualPart(kSmashEffect), true);
    wind.startSizeMultiplier = df::lerp(wind.startSizeMultiplier, kFastWindSize, 6 * ft);
    wind.simulationSpeed = df::lerp(wind.simulationSpeed, kFastWindSpeed, 3 * ft);
    movespeed = df::lerp(movespeed, kSmashSpeed, 4 * ft);
    // A hit-stop begun in this frame's physics keeps its scale until the next frame, whose time
    // is measured at that scale: from there the blend lifts it about 15 % a frame.
    if (hitStopFrame_ != time().frameCount) timeScale = df::lerp(timeScale, kSmashTimeScale, 3 * ft);
  }

  if (!Ppressed) show(visualPart(kSmashEffect), false);
}

}  // namespace deepfall
