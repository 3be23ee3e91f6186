/*
 * Halts a run by setting the time scale to 0 and lets it go on after a countdown. enablePauseMenu
 * and Resume form a pair, but Resume only starts the way back: the halted flags and the time scale
 * change when ReviveCountdown ends. The sound switches live in the preferences volM and volS, and
 * CalibrateVols turns them into icons and mixer levels. While the pause screen is up it is called
 * with false, which keeps the music and effects mixers muted; passing true brings them back.
 */
#include "ui/PauseMenu.h"

#include "gameflow/GameController.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/interface/TextLabel.h"
#include "platform/presentation/Animator.h"
#include "platform/services/Device.h"
#include "platform/storage/PreferenceStore.h"
#include "player/Bird.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {
// A switched-off mixer, decibels; a switched-on one plays at the settings screen's volume.
constexpr float kOff = -80;

void showPair(df::GameObject& on, df::GameObject& off, bool isOn) {
  on.setActive(isOn);
  off.setActive(!isOn);
}

// The character's visual root holds the animator that must stand still behind the pause screen.
df::Animator* visualAnimator(Bird& bird) {
  // Null means that there is no child or that the child has no animator; both callers test for it.
  if (bird.gameObject().childCount() == 0) return nullptr;
  return bird.gameObject().child(0).get<df::Animator>();
}
}  // namespace

void PauseMenu::enablePauseMenu() {
  menuHolderObj->setActive(true);
  if (df::Animator* a = visualAnimator(*bir)) a->setEnabled(false);
  // Brings the icons in line with the stored switches, which may have changed since the screen was
  // last up.
  CalibrateVols(false);
  paused = true;
  gameObject().setActive(true);
  time().timeScale = 0;
  GameIsPaused = true;
  pauseButton->setActive(false);
  DashButtons->setActive(false);
  gc->ShowBannerAd(true);
  // Silence whatever the switches say; the switches come back into force on resume.
  audioMixer->setFloat("volume", kOff);
  audioMixer2->setFloat("sfx", kOff);
}

void PauseMenu::Resume() {
  if (df::Animator* a = visualAnimator(*bir)) a->setEnabled(true);
  gc->ShowBannerAd(false);
  start(ReviveCountdown());
  pauseCountdown->setActive(true);
  listener->setEnabled(true);
  menuHolderObj->setActive(false);
  // Music and effects return at once, while the countdown still runs.
  CalibrateVols(true);
}

df::Sequence PauseMenu::ReviveCountdown() {
  for (const char* digit : {"3", "2", "1"}) {
    pauseCountdownText->setText(digit);
    co_await df::waitRealSeconds(1);
  }
  // Both flags and the time scale change together with no wait between them, so the run does not
  // move while it still reads as paused.
  paused = false;
  time().timeScale = 1;
  GameIsPaused = false;
  pauseButton->setActive(true);
  DashButtons->setActive(true);
  bir->PreventDoubleTapvoid();
  pauseCountdown->setActive(false);
  // Last: hiding the screen ends this sequence.
  gameObject().setActive(false);
}

void PauseMenu::SetVolumeToggle(bool isOn) {
  // Stored first, because CalibrateVols reads the icon's state back from the preference.
  engine().prefs().setInt("volM", isOn ? 1 : 0);
  CalibrateVols(false);
}

void PauseMenu::SetSFXToggle(bool isOn) {
  sfxMixer3->setFloat("sfx", isOn ? SettingsScreen::effectsDecibels(engine().prefs()) : kOff);
  engine().prefs().setInt("volS", isOn ? 1 : 0);
  CalibrateVols(false);
}

void PauseMenu::PauseAudiosControl(bool pause) {
  // False does not undo an earlier mute; CalibrateVols(true) does that, from the stored switches.
  if (!pause) return;
  audioMixer->setFloat("volume", kOff);
  audioMixer2->setFloat("sfx", kOff);
}

void PauseMenu::PlayMenu() {
  engine().loadScene(engine().activeSceneIndex() - 1);
  paused = false;
  gameObject().setActive(false);
  time().timeScale = 1;
  // This flag is static and outlives the component: left true, it would still read as paused in
  // the next run.
  GameIsPaused = false;
  pauseButton->setActive(true);
  DashButtons->setActive(true);
}

void PauseMenu::LoadMenu() { time().timeScale = 1; }

void PauseMenu::QuitGame() {
  gc->ShowBannerAd(false);
  CalibrateVols(true);
  engine().device().quit();
}

void PauseMenu::CalibrateVols(bool soundChange) {
  df::PreferenceStore& prefs = engine().prefs();
  // Only a stored 1 means on; any other value shows the off icon and counts as muted.
  bool music = prefs.getInt("volM") == 1;
  showPair(*mOn, *mOff, music);
  if (soundChange) audioMixer->setFloat("volume", music ? SettingsScreen::musicDecibels(prefs) : kOff);
  bool effects = prefs.getInt("volS") == 1;
  showPair(*sOn, *sOff, effects);
  const float effectsOn = SettingsScreen::effectsDecibels(prefs);
  if (soundChange) audioMixer2->setFloat("sfx", effects ? effectsOn : kOff);
  // Set whatever soundChange says. With volS at 1 and soundChange false, this mixer plays at the
  // stored effects volume while audioMixer2 keeps the level it had, -80 during a pause.
  sfxMixer3->setFloat("sfx", effects ? effectsOn : kOff);
}

const df::FieldTable& PauseMenu::fields() const {
  static const df::FieldTable table{
      {"paused", &PauseMenu::paused},
      {"pauseButton", &PauseMenu::pauseButton},
      {"DashButtons", &PauseMenu::DashButtons},
      {"pauseCountdown", &PauseMenu::pauseCountdown},
      {"pauseCountdownText", &PauseMenu::pauseCountdownText},
      {"menuHolderObj", &PauseMenu::menuHolderObj},
      {"mOn", &PauseMenu::mOn},
      {"mOff", &PauseMenu::mOff},
      {"sOn", &PauseMenu::sOn},
      {"sOff", &PauseMenu::sOff},
      {"bir", &PauseMenu::bir},
      {"gc", &PauseMenu::gc},
      {"listener", &PauseMenu::listener},
      {"audioMixer", &PauseMenu::audioMixer},
      {"audioMixer2", &PauseMenu::audioMixer2},
      {"sfxMixer3", &PauseMenu::sfxMixer3},
  };
  return table;
}

}  // namespace deepfall
