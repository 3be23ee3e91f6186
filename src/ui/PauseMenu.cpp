#include "ui/PauseMenu.h"

#include "gameflow/GameController.h"
#include "platform/Animator.h"
#include "platform/AudioListener.h"
#include "platform/AudioMixer.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ShownFields.h"
#include "platform/TextLabel.h"
#include "platform/Time.h"
#include "player/Bird.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {
// A switched-off mixer, decibels; a switched-on one plays at the settings screen's volume.
constexpr float kOff = -80;

void showPair(df::GameObject* on, df::GameObject* off, bool isOn) {
  if (on) on->setActive(isOn);
  if (off) off->setActive(!isOn);
}

// The character's visual root holds the animator that must stand still behind the pause screen.
df::Animator* visualAnimator(Bird* bird) {
  if (!bird || bird->gameObject().childCount() == 0) return nullptr;
  return bird->gameObject().child(0).get<df::Animator>();
}
}  // namespace

void PauseMenu::enablePauseMenu() {
  show(menuHolderObj, true);
  if (df::Animator* a = visualAnimator(bir)) a->setEnabled(false);
  CalibrateVols(false);
  paused = true;
  gameObject().setActive(true);
  time().timeScale = 0;
  GameIsPaused = true;
  show(pauseButton, false);
  show(DashButtons, false);
  if (gc) gc->ShowBannerAd(true);
  // Silence whatever the switches say; the switches come back into force on resume.
  if (audioMixer) audioMixer->setFloat("volume", kOff);
  if (audioMixer2) audioMixer2->setFloat("sfx", kOff);
}

void PauseMenu::Resume() {
  if (df::Animator* a = visualAnimator(bir)) a->setEnabled(true);
  if (gc) gc->ShowBannerAd(false);
  start(ReviveCountdown());
  show(pauseCountdown, true);
  if (listener) listener->setEnabled(true);
  show(menuHolderObj, false);
  // Music and effects return at once, while the countdown still runs.
  CalibrateVols(true);
}

df::Sequence PauseMenu::ReviveCountdown() {
  for (const char* digit : {"3", "2", "1"}) {
    if (pauseCountdownText) pauseCountdownText->setText(digit);
    co_await df::waitRealSeconds(1);
  }
  paused = false;
  time().timeScale = 1;
  GameIsPaused = false;
  show(pauseButton, true);
  show(DashButtons, true);
  if (bir) bir->PreventDoubleTapvoid();
  show(pauseCountdown, false);
  // Last: hiding the screen ends this sequence.
  gameObject().setActive(false);
}

void PauseMenu::SetVolumeToggle(bool isOn) {
  engine().prefs().setInt("volM", isOn ? 1 : 0);
  CalibrateVols(false);
}

void PauseMenu::SetSFXToggle(bool isOn) {
  if (sfxMixer3) sfxMixer3->setFloat("sfx", isOn ? SettingsScreen::effectsDecibels(engine().prefs()) : kOff);
  engine().prefs().setInt("volS", isOn ? 1 : 0);
  CalibrateVols(false);
}

void PauseMenu::PauseAudiosControl(bool pause) {
  if (!pause) return;
  if (audioMixer) audioMixer->setFloat("volume", kOff);
  if (audioMixer2) audioMixer2->setFloat("sfx", kOff);
}

void PauseMenu::PlayMenu() {
  engine().loadScene(engine().activeSceneIndex() - 1);
  paused = false;
  gameObject().setActive(false);
  time().timeScale = 1;
  GameIsPaused = false;
  show(pauseButton, true);
  show(DashButtons, true);
}

void PauseMenu::LoadMenu() { time().timeScale = 1; }

void PauseMenu::QuitGame() {
  if (gc) gc->ShowBannerAd(false);
  CalibrateVols(true);
  engine().device().quit();
}

void PauseMenu::CalibrateVols(bool soundChange) {
  df::PreferenceStore& prefs = engine().prefs();
  bool music = prefs.getInt("volM") == 1;
  showPair(mOn, mOff, music);
  if (soundChange && audioMixer) audioMixer->setFloat("volume", music ? SettingsScreen::musicDecibels(prefs) : kOff);
  bool effects = prefs.getInt("volS") == 1;
  showPair(sOn, sOff, effects);
  const float effectsOn = SettingsScreen::effectsDecibels(prefs);
  if (soundChange && audioMixer2) audioMixer2->setFloat("sfx", effects ? effectsOn : kOff);
  if (sfxMixer3) sfxMixer3->setFloat("sfx", effects ? effectsOn : kOff);
}

void PauseMenu::describe(df::FieldList& f) {
  f.add("paused", paused);
  df::showObject(f, "pauseButton", pauseButton);
  df::showObject(f, "DashButtons", DashButtons);
  df::showObject(f, "pauseCountdown", pauseCountdown);
  df::showText(f, "pauseCountdownText", pauseCountdownText);
  df::showObject(f, "menuHolderObj", menuHolderObj);
  df::showObject(f, "mOn", mOn);
  df::showObject(f, "mOff", mOff);
  df::showObject(f, "sOn", sOn);
  df::showObject(f, "sOff", sOff);
  // References the scene or the start-up sets.
  f.refer("bir", bir);
  f.refer("gc", gc);
  f.refer("listener", listener);
  f.refer("audioMixer", audioMixer);
  f.refer("audioMixer2", audioMixer2);
  f.refer("sfxMixer3", sfxMixer3);
}

}  // namespace deepfall
