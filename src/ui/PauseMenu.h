#pragma once

#include "platform/core/Component.h"

namespace df {
class AudioListener;
class AudioMixer;
class TextLabel;
}  // namespace df

namespace deepfall {

class Bird;
class GameController;

// The pause menu and the in-run sound switches. `paused` is the shared halted flag that the
// character, the pursuer and the run controller test before they move.
class PauseMenu : public df::Component {
 public:
  explicit PauseMenu(df::GameObject& owner) : Component(owner) {}
  const char* className() const override { return "PauseMenu"; }
  const df::FieldTable& fields() const override;

  // Halts the game behind the pause screen and mutes music and effects.
  void enablePauseMenu();
  // Brings music and effects back and resumes the game after the 3-2-1 countdown.
  void Resume();
  // The countdown, in real time since the game stands at time scale 0.
  df::Sequence ReviveCountdown();
  // Applies the stored music and effects switches to the icons and the third mixer, and with
  // `soundChange` to the music and effects mixers too.
  void CalibrateVols(bool soundChange);
  // The music switch: stored at once; the music itself comes back only on resume.
  void SetVolumeToggle(bool isOn);
  // The effects switch: stored at once and heard at once on the mixer the pause leaves alone.
  void SetSFXToggle(bool isOn);
  // Mutes music and effects on true; false leaves every mixer as it is.
  void PauseAudiosControl(bool pause);
  // Leaves the run for the main menu.
  void PlayMenu();
  void LoadMenu();
  void QuitGame();
  void OptionsMenu() {}

  // True while the pause screen or its countdown is up.
  static inline thread_local bool GameIsPaused = false;
  bool paused = false;
  df::GameObject* pauseButton = nullptr;
  df::GameObject* DashButtons = nullptr;
  Bird* bir = nullptr;
  GameController* gc = nullptr;
  df::AudioListener* listener = nullptr;
  df::AudioMixer* audioMixer = nullptr;
  df::AudioMixer* audioMixer2 = nullptr;
  df::AudioMixer* sfxMixer3 = nullptr;
  df::GameObject* pauseCountdown = nullptr;
  df::TextLabel* pauseCountdownText = nullptr;
  df::GameObject* menuHolderObj = nullptr;
  df::GameObject* mOn = nullptr;
  df::GameObject* mOff = nullptr;
  df::GameObject* sOn = nullptr;
  df::GameObject* sOff = nullptr;
};

}  // namespace deepfall
