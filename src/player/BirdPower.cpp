#include "gameflow/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/presentation/Animator.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "ui/PauseMenu.h"

namespace deepfall {

namespace {
// The white flash almost stops the world: 0.05 game seconds at this scale are a real second.
constexpr float kFlashTimeScale = 0.05f;
constexpr double kFlashLength = 0.05;
// After the explosion: a longer beat when the smash ends the tutorial and starts the waves.
constexpr double kAfterFlash = 0.01;
constexpr double kAfterFlashTutorial = 0.05;
constexpr float kChargeVolume = 0.2f;
constexpr float kExplodeVolume = 0.3f;
// The hit-stop: the smash blend brings the scale back up by about 15 % a frame, so these 0.008
// game seconds last about 1.3 real seconds; the kick to 4.8 then settles back toward 2.
constexpr float kHitStopTimeScale = 1e-6f;
constexpr double kHitStopLength = 0.008;
constexpr float kAfterHitStop = 4.8f;
}  // namespace

// The power smash, its white-flash freeze and its hit-stop.
void Bird::DoPowerSend() {
  freezeVoosh = true;
  Ppressed = true;
  p->smash = true;
  start(FreezTimeFlashWhite());
  start(PreventDash());
}

void Bird::cooling() { start(Cooldown()); }

df::Sequence Bird::FreezTimeFlashWhite() {
  time().timeScale = kFlashTimeScale;
  source4->clip = powerCharge;
  source4->volume = kChargeVolume;
  source4->play();
  pWhiteFlashAnim->setTrigger("whiteLightTrig");
  // No biome yet and no wave cycle: this smash is the tutorial's last step. A run past the tutorial
  // is before its first biome for a few seconds too, with its waves already running; and a revive's
  // smash is the revive's, also in the tutorial.
  const bool tutorial = gc->scene == 0 && !gc->wavesStarted() && !revivePowerTime;
  co_await df::waitSeconds(kFlashLength);
  source4->clip = powerExplode;
  source4->volume = kExplodeVolume;
  source4->playOneShot(powerExplode);
  if (tutorial) {
    co_await df::waitSeconds(kAfterFlashTutorial);
    gc->tutRunning = false;
    gc->StartWaves();
    engine().log().write("it went spawn waves corutine on");
    engine().prefs().setInt("tutv2", 1);
    engine().prefs().save();
  } else {
    co_await df::waitSeconds(kAfterFlash);
  }
  PpressedDupe = true;
  time().timeScale = pause->paused ? 0.0f : 1.0f;
  freezeVoosh = false;
}

df::Sequence Bird::FreezeRock() {
  if (dashedLP || dashedRP || freezeVoosh || pause->paused) {
    co_await df::nextFrame();
    co_return;
  }
  time().timeScale = kHitStopTimeScale;
  hitStopFrame_ = time().frameCount;
  co_await df::waitSeconds(kHitStopLength);
  time().timeScale = kAfterHitStop;
}

}  // namespace deepfall
