#include "ui/SettingsMenu.h"

#include <cstdint>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/services/AdService.h"
#include "platform/services/Leaderboard.h"
#include "platform/storage/PreferenceStore.h"
#include "ui/SettingsScreen.h"
#include "ui/StoredBest.h"

namespace deepfall {

namespace {
// Mixer levels of a switch, decibels.
// A switched-off mixer, decibels; a switched-on one plays at the settings screen's volume.
constexpr float kOff = -80;
// Screens this squat or squatter (height over width) get smaller main buttons.
constexpr float kSquatRatio = 1.6f;
constexpr float kSquatButtonsScale = 0.53f;
// The title shows this long (game seconds) after the menu starts.
constexpr double kIntroDelay = 0.25;

void showPair(df::GameObject& on, df::GameObject& off, bool isOn) {
  on.setActive(isOn);
  off.setActive(!isOn);
}

void setLevel(df::AudioMixer& mixer, const char* param, bool on, float onLevel) {
  mixer.setFloat(param, on ? onLevel : kOff);
}
}  // namespace

SettingsMenu::~SettingsMenu() { forget(); }

void SettingsMenu::forget() {
  if (inst == this) inst = nullptr;
}

void SettingsMenu::onDestroy() { forget(); }

void SettingsMenu::onCreate() {
  inst = this;
  df::Device& device = engine().device();
  LastSafeArea = device.safeArea();
  // A notch or cut-out: the game scene moves its labels and skull out of its way.
  bool notched = LastSafeArea.height != static_cast<float>(device.screenHeight());
  engine().prefs().setInt("NotSafeScreen", notched ? 1 : 0);
  device.setTargetFrameRate(60);
  screenW = static_cast<float>(device.screenWidth());
  screenH = static_cast<float>(device.screenHeight());
  if (screenW > 0 && screenH / screenW <= kSquatRatio) {
    moreGamesObj->transform().localScale = {1, 1, 1};
    mainBtnsObj->transform().localScale = {kSquatButtonsScale, kSquatButtonsScale, kSquatButtonsScale};
  }
}

void SettingsMenu::onStart() {
  df::Engine& eng = engine();
  df::PreferenceStore& prefs = eng.prefs();
  eng.ads().showAgeDialog([&eng](int userAge) { AgeCallback(eng, userAge); });
  // The consent screen's blocker shows at most once in the life of the store, accepted or not.
  if (prefs.getInt("PolicyPopup2") != 1 && prefs.getInt("appearOnceFailsafe") == 0) {
    TouchStopperBg->setActive(true);
    prefs.setInt("appearOnceFailsafe", 1);
  }
  df::Leaderboard& board = eng.leaderboard();
  if (!board.isInitialized()) board.initialize();
  // The next game scene is entered from the menu, with the full opening.
  prefs.setInt("firstStart", 0);
  // Every fourth counted start makes a rate prompt due; counting waits while one is.
  if (prefs.getInt("rateDelay") == 0) {
    int starts = prefs.getInt("firstStartCounter") + 1;
    prefs.setInt("firstStartCounter", starts);
    if (starts % 4 == 0) prefs.setInt("rateDelay", 1);
  }
  // A first launch starts with music and effects on.
  if (prefs.getInt("gameAppearedOnce") == 0) {
    prefs.setInt("volM", 1);
    prefs.setInt("volS", 1);
  }
  prefs.setInt("gameAppearedOnce", 1);
  start(StartDelay());
  CalibrateVols();
}

df::Sequence SettingsMenu::StartDelay() {
  co_await df::waitSeconds(kIntroDelay);
  df::GameObject& self = gameObject();
  if (self.childCount() > 1) {
    df::GameObject& header = self.child(1);
    for (std::size_t i = 0; i < 2 && i < header.childCount(); ++i) header.child(i).setActive(true);
  }
  SendScore();
  musicSource->play();
}

void SettingsMenu::AgeCallback(df::Engine& engine, int userAge) {
  df::AdService& ads = engine.ads();
  ads.setCoppa(userAge < 13);
  ads.setGdpr(userAge > 15);
  ads.setCcpa(userAge < 16);
  VEMOInitialize(engine);
}

void SettingsMenu::VEMOInitialize(df::Engine& engine) {
  df::AdService& ads = engine.ads();
  ads.initialize();
  // One shared callback, subscribed once for the whole process: a later arrival in the menu finds
  // it subscribed, so its reports are not heard once more per visit. It holds on to the engine
  // only, which outlives every scene, as the service does.
  ads.subscribeInitialized("SettingsMenu", [&engine](bool success, const df::AdError& error) {
    OnSdkInitializedEvent(engine, success, error);
  });
}

void SettingsMenu::OnSdkInitializedEvent(df::Engine& engine, bool success, const df::AdError& error) {
  engine.log().write(std::string("[Tessaly Vemo] OnSdkInitializedEvent, success:") + (success ? "True" : "False") +
                     ", error: " + error.text());
  if (success) {
    engine.prefs().setInt("vemoFail", 0);
    return;
  }
  engine.prefs().setInt("vemoFail", 1);
  // Asked at once; the service spaces its retries out and reports on a later frame, so this
  // neither spins nor recurses.
  engine.ads().initialize();
}

void SettingsMenu::TrackingAccepted() {
  engine().prefs().setInt("PolicyPopup2", 1);
  TouchStopperBg->setActive(false);
}

void SettingsMenu::PolicyLink() { engine().device().openURL(policyLink); }

void SettingsMenu::TermsLink() { engine().device().openURL(termsLink); }

void SettingsMenu::OrvoStore() { engine().device().openURL(orvoStoreLink); }

void SettingsMenu::PellaStore() { engine().device().openURL(pellaStoreLink); }

void SettingsMenu::del() { engine().prefs().deleteAll(); }

void SettingsMenu::CalibrateVols() {
  df::PreferenceStore& prefs = engine().prefs();
  bool music = prefs.getInt("volM") == 1;
  showPair(*mOn, *mOff, music);
  setLevel(*audioMixer, "volume", music, SettingsScreen::musicDecibels(prefs));
  bool effects = prefs.getInt("volS") == 1;
  showPair(*sOn, *sOff, effects);
  setLevel(*audioMixer2, "sfx", effects, SettingsScreen::effectsDecibels(prefs));
  setLevel(*sfxMixer3, "sfx", effects, SettingsScreen::effectsDecibels(prefs));
}

void SettingsMenu::SetVolumeToggle(bool isOn) {
  setLevel(*audioMixer, "volume", isOn, SettingsScreen::musicDecibels(engine().prefs()));
  engine().prefs().setInt("volM", isOn ? 1 : 0);
  CalibrateVols();
}

void SettingsMenu::SetSFXToggle(bool isOn) {
  setLevel(*audioMixer2, "sfx", isOn, SettingsScreen::effectsDecibels(engine().prefs()));
  setLevel(*sfxMixer3, "sfx", isOn, SettingsScreen::effectsDecibels(engine().prefs()));
  engine().prefs().setInt("volS", isOn ? 1 : 0);
  CalibrateVols();
}

void SettingsMenu::SendScore() {
  int best = StoredBest::read(engine().prefs());
  if (best == 0) return;
  engine().leaderboard().reportScore(static_cast<std::int64_t>(best), LumoLeaderboardName);
}

void SettingsMenu::ShowLeaderboard() {
  df::Leaderboard& board = engine().leaderboard();
  if (!board.isInitialized()) board.initialize();
  SendScore();
  board.show(LumoLeaderboardName);
}

const df::FieldTable& SettingsMenu::fields() const {
  static const df::FieldTable table{
      {"musicSource", &SettingsMenu::musicSource},
      {"moreGamesObj", &SettingsMenu::moreGamesObj},
      {"mainBtnsObj", &SettingsMenu::mainBtnsObj},
      {"screenW", &SettingsMenu::screenW},
      {"screenH", &SettingsMenu::screenH},
      {"TouchStopperBg", &SettingsMenu::TouchStopperBg},
      {"LastSafeArea.x", &SettingsMenu::LastSafeArea, &df::Rect::x},
      {"LastSafeArea.y", &SettingsMenu::LastSafeArea, &df::Rect::y},
      {"LastSafeArea.width", &SettingsMenu::LastSafeArea, &df::Rect::width},
      {"LastSafeArea.height", &SettingsMenu::LastSafeArea, &df::Rect::height},
      {"LumoLeaderboardName", &SettingsMenu::LumoLeaderboardName},
      {"mOn", &SettingsMenu::mOn},
      {"mOff", &SettingsMenu::mOff},
      {"sOn", &SettingsMenu::sOn},
      {"sOff", &SettingsMenu::sOff},
      {"policyLink", &SettingsMenu::policyLink},
      {"termsLink", &SettingsMenu::termsLink},
      {"orvoStoreLink", &SettingsMenu::orvoStoreLink},
      {"pellaStoreLink", &SettingsMenu::pellaStoreLink},
      {"audioMixer", &SettingsMenu::audioMixer},
      {"audioMixer2", &SettingsMenu::audioMixer2},
      {"sfxMixer3", &SettingsMenu::sfxMixer3},
  };
  return table;
}

}  // namespace deepfall
