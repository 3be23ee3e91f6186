#include "scenes/MenuScene.h"

#include <functional>
#include <string>
#include <utility>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextLabel.h"
#include "platform/interface/Toggle.h"
#include "platform/interface/UIImage.h"
#include "platform/presentation/Camera.h"
#include "platform/services/Resources.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsPanel.h"
#include "ui/ClickSound.h"
#include "ui/MainMenu.h"
#include "ui/SettingsMenu.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {

// The scene's settings. Interface positions are pixels of the 1080x1920 reference screen from its
// centre, y upward.
namespace tuning {
// The board the best distance goes to, as the leaderboard service knows it.
constexpr const char* kLeaderboardName = "deepfall.best.distance";
// Where the menu's links lead.
constexpr const char* kPolicyLink = "https://deepfall.game/privacy";
constexpr const char* kTermsLink = "https://deepfall.game/terms";
constexpr const char* kOrvoStoreLink = "https://play.google.com/store/apps/details?id=com.deepfall.orvo";
constexpr const char* kPellaStoreLink = "https://play.google.com/store/apps/details?id=com.deepfall.pella";
// On tall screens the more-games strip sits a little smaller than full size under the main buttons;
// squat screens shrink the main buttons instead and bring the strip back to full size.
constexpr float kMoreGamesScale = 0.85f;
// The sound switches: their hit area (80 pixels a side unscaled) and the icons drawn over it.
constexpr float kSwitchScale = 1.7f;
constexpr df::Vec2 kSwitchIcon{150, 150};
}  // namespace tuning

// Interface colours.
constexpr df::Color kTitleColour{1, 0.86f, 0.55f, 1};
constexpr df::Color kShadowColour{0.05f, 0.03f, 0.1f, 0.85f};
constexpr df::Color kLinkColour{0.62f, 0.82f, 1, 1};
constexpr df::Color kSoftText{0.85f, 0.88f, 0.95f, 1};

using kit::ButtonLook;
using kit::ButtonSize;
using kit::image;
using kit::label;
using kit::object;

// A button in every menu's look, bound to `operation`; a press clicks, then runs `action`.
df::GameObject& button(df::Scene& s, std::string name, df::GameObject* parent, df::Vec3 at, kit::ButtonLook look,
                       kit::ButtonSize size, std::string caption, std::string operation, ClickSound& clicker,
                       std::function<void()> action) {
  df::GameObject& o = object(s, std::move(name), parent, at);
  kit::buttonFace(o, look, size, std::move(caption));
  o.add<df::Button>(std::move(operation), [&clicker, action = std::move(action)] {
     clicker.Click(0);
     action();
   }).size = kit::buttonSize(size);
  return o;
}

// A text link: a button without a face of its own.
df::GameObject& link(df::Scene& s, std::string name, df::GameObject* parent, df::Vec3 at, std::string caption,
                     std::string operation, ClickSound& clicker, std::function<void()> action) {
  df::GameObject& o = object(s, std::move(name), parent, at);
  o.add<df::UIImage>().color.a = 0;  // a clear face: no panel behind the text
  o.add<df::Button>(std::move(operation), [&clicker, action = std::move(action)] {
     clicker.Click(0);
     action();
   }).size = {440, 80};
  label(o, std::move(caption), 36, kLinkColour);
  return o;
}

// A sound switch with its on and off icons over it. A press flips the stored switch, whatever the
// switch itself last showed, and `set` applies the new state.
df::Toggle& soundSwitch(df::Scene& s, const char* name, df::GameObject* parent, df::Vec3 at, const char* key,
                        ClickSound& clicker, std::function<void(bool)> set, df::GameObject*& onIcon,
                        df::GameObject*& offIcon, const char* onSprite, const char* offSprite, const char* caption) {
  df::GameObject& o = object(s, name, parent, at);
  o.transform().localScale = {tuning::kSwitchScale, tuning::kSwitchScale, 1};
  auto& toggle = o.add<df::Toggle>();
  df::PreferenceStore& prefs = s.engine().prefs();
  toggle.onValueChanged = [&toggle, &prefs, &clicker, key, set = std::move(set)](bool) {
    bool on = prefs.getInt(key) != 1;
    toggle.setIsOnWithoutNotify(on);
    clicker.Click(0);
    set(on);
  };
  onIcon = &object(s, std::string(name) + "On", parent, at);
  image(*onIcon, onSprite, tuning::kSwitchIcon);
  offIcon = &object(s, std::string(name) + "Off", parent, at, false);
  image(*offIcon, offSprite, tuning::kSwitchIcon);
  label(object(s, std::string(name) + "Caption", parent, at + df::Vec3{0, -110, 0}), caption, 34, kSoftText);
  return toggle;
}

// The title with its shadow behind it, and the creature peering down the shaft.
void buildMenuHeader(df::Scene& s, df::GameObject& settingsObj) {
  df::GameObject& header = object(s, "menuHeader", &settingsObj);
  df::GameObject& title = object(s, "title", &header, {6, 690, 0}, false);
  label(title, "DEEPFALL", 150, kShadowColour);
  label(object(s, "titleText", &title, {-6, 6, 0}), "DEEPFALL", 150, kTitleColour);
  label(object(s, "subtitle", &title, {-6, -112, 0}), "how far can you fall?", 46, kSoftText);
  df::GameObject& mascot = object(s, "mascot", &header, {0, 420, 0}, false);
  image(mascot, "grimletBody", {230, 230});
  image(object(s, "mascotFace", &mascot, {0, 12, 0}), "GRIMLET_FACE_SCARED", {184, 184});
}

// Play, the leaderboard, the two sound switches, the settings and quit.
df::GameObject& buildMainButtons(df::Scene& s, df::GameObject& settingsObj, MainMenu& menu, SettingsMenu& settings,
                                 SettingsScreen& settingsScreen, ClickSound& clicker) {
  df::GameObject& mainBtnsObj = object(s, "mainBtnsObj", &settingsObj, {0, -40, 0});
  button(s, "playButton", &mainBtnsObj, {0, 190, 0}, ButtonLook::Primary, ButtonSize::Large, "Play",
         "MainMenu.PlayGame", clicker, [&menu] { menu.PlayGame(); });
  button(s, "leaderboardButton", &mainBtnsObj, {0, 10, 0}, ButtonLook::Plain, ButtonSize::Large, "Leaderboard",
         "SettingsMenu.ShowLeaderboard", clicker, [&settings] { settings.ShowLeaderboard(); });
  soundSwitch(
      s, "musicToggle", &mainBtnsObj, {-120, -170, 0}, "volM", clicker,
      [&settings](bool on) { settings.SetVolumeToggle(on); }, settings.mOn, settings.mOff, "menuMusicOn",
      "menuMusicOff", "Music");
  soundSwitch(
      s, "sfxToggle", &mainBtnsObj, {120, -170, 0}, "volS", clicker,
      [&settings](bool on) { settings.SetSFXToggle(on); }, settings.sOn, settings.sOff, "menuSoundOn", "menuSoundOff",
      "Sound");
  button(s, "settingsButton", &mainBtnsObj, {-220, -380, 0}, ButtonLook::Plain, ButtonSize::Small, "Settings",
         "SettingsScreen.Open", clicker, [&settingsScreen] { settingsScreen.Open(); });
  button(s, "quitButton", &mainBtnsObj, {220, -380, 0}, ButtonLook::Plain, ButtonSize::Small, "Quit",
         "MainMenu.QuitGame", clicker, [&menu] { menu.QuitGame(); });
  return mainBtnsObj;
}

// The store pages of the publisher's two other games.
df::GameObject& buildMoreGames(df::Scene& s, df::GameObject& settingsObj, SettingsMenu& settings, ClickSound& clicker) {
  df::GameObject& moreGamesObj = object(s, "moreGamesObj", &settingsObj, {0, -700, 0});
  moreGamesObj.transform().localScale = {tuning::kMoreGamesScale, tuning::kMoreGamesScale, 1};
  label(object(s, "moreGamesTitle", &moreGamesObj, {0, 105, 0}), "More games", 40, kSoftText);
  const std::pair<const char*, const char*> stores[] = {{"Orvo", "menuStoreOrvo"}, {"Pella", "menuStorePella"}};
  for (int i = 0; i < 2; ++i) {
    const auto& [name, icon] = stores[i];
    std::string operation = std::string("SettingsMenu.") + name + "Store";
    df::GameObject& store = button(s, std::string("store") + name, &moreGamesObj, {i == 0 ? -230.0f : 230.0f, 0, 0},
                                   ButtonLook::Plain, ButtonSize::Small, "", operation, clicker, [&settings, i] {
                                     if (i == 0)
                                       settings.OrvoStore();
                                     else
                                       settings.PellaStore();
                                   });
    image(object(s, store.name() + "Icon", &store, {-128, 0, 0}), icon, {96, 96});
    label(object(s, store.name() + "Text", &store, {50, 0, 0}), name, 52);
  }
  return moreGamesObj;
}

// The privacy policy and the terms of use.
void buildLinks(df::Scene& s, df::GameObject& settingsObj, SettingsMenu& settings, ClickSound& clicker) {
  df::GameObject& links = object(s, "links", &settingsObj, {0, -880, 0});
  link(s, "policyButton", &links, {-250, 0, 0}, "Privacy policy", "SettingsMenu.PolicyLink", clicker,
       [&settings] { settings.PolicyLink(); });
  link(s, "termsButton", &links, {250, 0, 0}, "Terms of use", "SettingsMenu.TermsLink", clicker,
       [&settings] { settings.TermsLink(); });
}

// The consent screen, last so that it draws over the menu: its backdrop is a full-screen control
// of its own, so every press that misses its accept control lands on it and does nothing.
df::GameObject& buildConsentScreen(df::Scene& s, df::GameObject& settingsObj, SettingsMenu& settings,
                                   ClickSound& clicker) {
  df::GameObject& blocker = object(s, "TouchStopperBg", &settingsObj, {}, false);
  auto& dim = blocker.add<df::UIImage>();
  dim.size = kit::kFullScreen;
  dim.color = {0.02f, 0.02f, 0.06f, 0.82f};
  blocker.add<df::Button>("", [] {}).size = kit::kFullScreen;
  image(object(s, "consentPanel", &blocker), "menuPanel", {920, 1000});
  label(object(s, "consentTitle", &blocker, {0, 370, 0}), "Your privacy", 68, kTitleColour);
  const char* lines[] = {"Deepfall is free because it shows", "adverts. We and our partners use",
                         "data from this device to choose", "them and to measure how they do.",
                         "Accepting lets us do so."};
  float y = 230;
  for (const char* line : lines) {
    label(object(s, "consentLine", &blocker, {0, y, 0}), line, 42, kSoftText);
    y -= 62;
  }
  link(s, "consentPolicyButton", &blocker, {0, -160, 0}, "Read the privacy policy", "SettingsMenu.PolicyLink", clicker,
       [&settings] { settings.PolicyLink(); });
  button(s, "acceptButton", &blocker, {0, -340, 0}, ButtonLook::Primary, ButtonSize::Large, "Accept",
         "SettingsMenu.TrackingAccepted", clicker, [&settings] { settings.TrackingAccepted(); });
  return blocker;
}

}  // namespace

void buildMenuScene(df::Scene& s) {
  df::Engine& engine = s.engine();
  object(s, "Main Camera", nullptr, {0, 0, -10}).add<df::Camera>();

  df::GameObject& audio = object(s, "Audio", nullptr);
  // Until the menu's tune is registered the source has no clip and plays silence.
  auto& music = kit::sound(object(s, "musicSource", &audio), "musicMenu", "Music");
  music.loop = true;
  df::GameObject& clickObj = object(s, "ClickSound", &audio);
  auto& clicker = clickObj.add<ClickSound>();
  clicker.clickSource = &kit::sound(clickObj, "clickClips0");
  clicker.clickClips = {kit::clipNamed(s, "clickClips0"), kit::clipNamed(s, "clickClips1")};

  auto& menu = object(s, "MainMenu", nullptr).add<MainMenu>();

  df::GameObject& canvas = object(s, "Canvas", nullptr);
  // The settings menu's own object: child 0 the backdrop, child 1 the title that its start-up reveals.
  df::GameObject& settingsObj = object(s, "SettingsMenu", &canvas);
  auto& settings = settingsObj.add<SettingsMenu>();
  settings.LumoLeaderboardName = tuning::kLeaderboardName;
  settings.policyLink = tuning::kPolicyLink;
  settings.termsLink = tuning::kTermsLink;
  settings.orvoStoreLink = tuning::kOrvoStoreLink;
  settings.pellaStoreLink = tuning::kPellaStoreLink;
  settings.musicSource = &music;
  settings.audioMixer = &engine.mixer("Music");
  settings.audioMixer2 = &engine.mixer("SFX");
  settings.sfxMixer3 = &engine.mixer("Master");

  image(object(s, "menuBackdrop", &settingsObj), "menuBackdrop", kit::kFullScreen);
  buildMenuHeader(s, settingsObj);
  // The settings screen's own object is made now, its screen last, so that it draws over the menu.
  auto& settingsScreen = object(s, "SettingsScreen", &canvas).add<SettingsScreen>();
  // Steps of volume are heard at once.
  settingsScreen.onSoundChanged = [&settings] { settings.CalibrateVols(); };
  settings.mainBtnsObj = &buildMainButtons(s, settingsObj, menu, settings, settingsScreen, clicker);
  settings.moreGamesObj = &buildMoreGames(s, settingsObj, settings, clicker);
  buildLinks(s, settingsObj, settings, clicker);
  settings.TouchStopperBg = &buildConsentScreen(s, settingsObj, settings, clicker);
  buildSettingsScreen(s, settingsScreen, canvas, [&clicker] { clicker.Click(0); });
}

}  // namespace deepfall
