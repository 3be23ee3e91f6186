#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/input/KeyGestures.h"

namespace df {
class PreferenceStore;
class TextLabel;
}  // namespace df

namespace deepfall {

// The settings screen, the same on the main menu and on the pause screen: music and effects
// volume in steps, full screen, the keyboard's keys for each action, reduced motion and reduced
// flashes. Every choice is stored at once and kept between launches; the volume steps are heard at
// once, as far as the screen it sits on lets sound through (`onSoundChanged`).
// The stored volume is a number of steps below full, so that a store that has never seen this
// screen plays at full volume; the music and sound switches still say whether each plays at all.
class SettingsScreen : public df::Component {
 public:
  // Stored preferences of this screen.
  static constexpr const char* kMusicCutKey = "volMCut";  // steps of music volume below full
  static constexpr const char* kEffectsCutKey = "volSCut";
  static constexpr const char* kFullscreenKey = "fullscreen";
  static constexpr const char* kReducedMotionKey = "reducedMotion";
  static constexpr const char* kReducedFlashesKey = "reducedFlashes";
  // The key positions (USB HID usage numbers, KeyPositions.h) chosen for each action, 0 for its
  // default; named after the action: "keySteerLeft", ...
  static const char* keyPreference(df::KeyGestures::Bound action);
  static const char* actionCaption(df::KeyGestures::Bound action);
  static constexpr int kVolumeSteps = 10;

  // A mixer's level for a sound that is switched on, in decibels: the switch's 10 dB at full
  // volume, 6 dB quieter for every halving, silent (-80 dB) at the last step.
  static float musicDecibels(df::PreferenceStore& prefs);
  static float effectsDecibels(df::PreferenceStore& prefs);

  explicit SettingsScreen(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "SettingsScreen"; }
  const df::FieldTable& fields() const override;
  // The stored keys reach the keyboard before the scene's first frame.
  void onStart() override;

  void Open();
  void Close();
  void MusicLouder() { stepMusic(+1); }
  void MusicQuieter() { stepMusic(-1); }
  void EffectsLouder() { stepEffects(+1); }
  void EffectsQuieter() { stepEffects(-1); }
  void ToggleFullscreen();
  void ToggleReducedMotion();
  void ToggleReducedFlashes();
  // Waits for the next keyboard key, which then works `action` (Escape keeps the old one).
  void ChooseKey(df::KeyGestures::Bound action);
  void ResetKeys();

  // What this screen shows, refreshed from the store.
  int musicLevel = kVolumeSteps;
  int effectsLevel = kVolumeSteps;
  bool fullscreen = false;
  bool reducedMotion = false;
  bool reducedFlashes = false;
  std::string choosingKeyFor;  // the action waiting for a key, or ""

  // Set in the scene.
  df::GameObject* panel = nullptr;  // the screen itself, over the menu it opens from
  df::TextLabel* musicText = nullptr;
  df::TextLabel* effectsText = nullptr;
  df::TextLabel* fullscreenText = nullptr;
  df::TextLabel* motionText = nullptr;
  df::TextLabel* flashesText = nullptr;
  std::array<df::TextLabel*, df::KeyGestures::kBoundCount> keyTexts{};
  // Applies the stored volume to the screen's mixers.
  std::function<void()> onSoundChanged;

 private:
  void stepMusic(int by);
  void stepEffects(int by);
  void toggle(const char* key);
  // Reads the store into the fields above and the labels.
  void refresh();
  void loadKeys();
};

}  // namespace deepfall
