#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/services/Device.h"

namespace df {
struct AdError;
class AudioMixer;
class AudioSource;
class Engine;
}  // namespace df

namespace deepfall {

// The main menu's start-up and settings: measures the screen, fixes the frame rate, asks the
// advertising service's age question and starts the service, starts the leaderboard and reports the
// stored best, keeps the first-launch and rate-prompt bookkeeping, applies the sound switches, and
// opens the policy, terms and store links.
class SettingsMenu : public df::Component {
 public:
  explicit SettingsMenu(df::GameObject& owner) : Component(owner) {}
  ~SettingsMenu() override;
  const char* className() const override { return "SettingsMenu"; }
  const df::FieldTable& fields() const override;

  // Screen measurements: the safe area, the frame rate, and smaller main buttons on squat screens.
  void onCreate() override;
  // The age dialog, the consent screen, the leaderboard, the bookkeeping, the intro and the switches.
  void onStart() override;
  void onDestroy() override;

  // Shows the title after a moment, reports the best and starts the music.
  df::Sequence StartDelay();

  // The age dialog's answer: sets the service's privacy flags, then starts it. The answer may come
  // after the menu has gone, so it needs nothing but the engine's services.
  static void AgeCallback(df::Engine& engine, int userAge);
  // Asks the service to initialise and subscribes the initialisation callback once more.
  static void VEMOInitialize(df::Engine& engine);
  // The initialisation callback: logs the outcome, records it in "vemoFail" and retries a failure.
  static void OnSdkInitializedEvent(df::Engine& engine, bool success, const df::AdError& error);

  // The consent screen's accept control: tracking is accepted for good and the blocker goes.
  void TrackingAccepted();
  void PolicyLink();
  void TermsLink();
  // The store pages of the publisher's two other games.
  void OrvoStore();
  void PellaStore();
  // Erases every stored preference; the next arrival in the menu is a first launch again.
  void del();

  // Applies both stored switches to the icons and to all three mixers.
  void CalibrateVols();
  // The music switch: heard at once, stored, then calibrated.
  void SetVolumeToggle(bool isOn);
  // The effects switch: heard at once on both effects mixers, stored, then calibrated.
  void SetSFXToggle(bool isOn);

  // Reports the stored best to the board, unless there is none yet.
  void SendScore();
  // Bound to the menu's leaderboard control: starts the service if need be, reports, shows the board.
  void ShowLeaderboard();

  // The most recently created settings menu while it lives; null once it has gone.
  static inline thread_local SettingsMenu* inst = nullptr;

  df::AudioSource* musicSource = nullptr;
  df::GameObject* moreGamesObj = nullptr;
  df::GameObject* mainBtnsObj = nullptr;
  float screenW = 0;
  float screenH = 0;
  df::GameObject* TouchStopperBg = nullptr;
  df::Rect LastSafeArea{};

  // The board's name as the leaderboard service knows it.
  std::string LumoLeaderboardName;

  // Switches: music on `audioMixer` "volume", effects on `audioMixer2` and `sfxMixer3` "sfx".
  df::AudioMixer* audioMixer = nullptr;
  df::AudioMixer* audioMixer2 = nullptr;
  df::AudioMixer* sfxMixer3 = nullptr;
  df::GameObject* mOn = nullptr;
  df::GameObject* mOff = nullptr;
  df::GameObject* sOn = nullptr;
  df::GameObject* sOff = nullptr;

  // The links the controls open.
  std::string policyLink;
  std::string termsLink;
  std::string orvoStoreLink;
  std::string pellaStoreLink;

 private:
  void forget();
};

}  // namespace deepfall
