#include "ui/PauseMenu.h"

#include "gameflow/ShownFields.h"
#include "platform/AudioMixer.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"

namespace deepfall {

namespace {
// Mixer levels of a switch, decibels.
constexpr float kOn = 10;
constexpr float kOff = -80;

void showPair(df::GameObject* on, df::GameObject* off, bool isOn) {
  if (on) on->setActive(isOn);
  if (off) off->setActive(!isOn);
}
}  // namespace

void PauseMenu::CalibrateVols(bool soundChange) {
  df::PreferenceStore& prefs = engine().prefs();
  bool music = prefs.getInt("volM") == 1;
  showPair(mOn, mOff, music);
  if (soundChange && audioMixer) audioMixer->setFloat("volume", music ? kOn : kOff);
  bool effects = prefs.getInt("volS") == 1;
  showPair(sOn, sOff, effects);
  if (soundChange && audioMixer2) audioMixer2->setFloat("sfx", effects ? kOn : kOff);
  if (sfxMixer3) sfxMixer3->setFloat("sfx", effects ? kOn : kOff);
}

void PauseMenu::describe(df::FieldList& f) {
  f.add("paused", paused);
  showObject(f, "pauseButton", pauseButton);
  showObject(f, "DashButtons", DashButtons);
  showObject(f, "pauseCountdown", pauseCountdown);
  showText(f, "pauseCountdownText", pauseCountdownText);
  showObject(f, "menuHolderObj", menuHolderObj);
  showObject(f, "mOn", mOn);
  showObject(f, "mOff", mOff);
  showObject(f, "sOn", sOn);
  showObject(f, "sOff", sOff);
}

}  // namespace deepfall
