#include "scenes/GameRegistry.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "gameflow/GameController.h"
#include "gameflow/Tags.h"
#include "hazards/ObjectPooler.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/SpawnRecorderScript.h"
#include "platform/core/GameObject.h"
#include "platform/core/SafeText.h"
#include "platform/core/Scene.h"
#include "platform/interface/Button.h"
#include "platform/interface/Toggle.h"
#include "player/Bird.h"
#include "player/PowerBar.h"
#include "scenes/Assets.h"
#include "scenes/GameScene.h"
#include "scenes/LevelAsset.h"
#include "scenes/MenuScene.h"
#include "ui/ClickSound.h"
#include "ui/DeathMenu.h"
#include "ui/MainMenu.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsMenu.h"
#include "ui/SettingsScreen.h"

namespace deepfall {

namespace {

// The live component of class T in the active scene, or null.
template <class T>
T* live(df::Engine& engine) {
  df::Scene* scene = engine.activeScene();
  if (!scene) return nullptr;
  for (df::Component* c : scene->components())
    if (auto* t = dynamic_cast<T*>(c); t && !t->gameObject().destroyed()) return t;
  return nullptr;
}

// The control of the active scene bound to `operation`, or null.
df::Button* boundButton(df::Engine& engine, const std::string& operation) {
  df::Scene* scene = engine.activeScene();
  if (!scene) return nullptr;
  for (df::Component* c : scene->components())
    if (auto* b = dynamic_cast<df::Button*>(c); b && !b->gameObject().destroyed() && b->operation() == operation)
      return b;
  return nullptr;
}

// The switch on the scene object called `name` in the active scene, or null.
df::Toggle* namedToggle(df::Engine& engine, const std::string& name) {
  df::Scene* scene = engine.activeScene();
  if (!scene) return nullptr;
  for (df::GameObject* o : scene->objects())
    if (o->name() == name && !o->destroyed())
      if (auto* t = o->get<df::Toggle>()) return t;
  return nullptr;
}

std::string noArguments(const std::string& call, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  return call + " takes no arguments, got " + std::to_string(args.size());
}

// One argument that is 1, 0, true or false.
std::string boolArgument(const std::string& call, const std::vector<std::string>& args, bool& out) {
  if (args.size() != 1) return call + " takes one argument (1 or 0), got " + std::to_string(args.size());
  if (args[0] == "1" || args[0] == "true" || args[0] == "0" || args[0] == "false") {
    out = args[0] == "1" || args[0] == "true";
    return {};
  }
  return call + ": the argument must be 1, 0, true or false, got \"" + args[0] + "\"";
}

// A new engine is a fresh launch of the game: the static fields start over. They are the
// thread's (thread_local): a board server checks several runs at once, each game on a thread of its own.
void resetStatics() {
  PowerBar::power = 0;
  PauseMenu::GameIsPaused = false;
  ObjectPooler::SharedInstance = nullptr;
  SpawnRecorderScript::aliveCountE1 = 0;
  SettingsMenu::inst = nullptr;
}

}  // namespace

df::GameRegistry gameRegistry() {
  df::GameRegistry r;
  r.scenes = {{0, "MainMenu", buildMenuScene}, {1, "Game", buildGameScene}};

  // The main menu's buttons: a call does what a tap does (the click included), so a control that is
  // not on screen (the consent screen's accept control once accepted) refuses.
  for (const char* name :
       {"MainMenu.PlayGame", "MainMenu.QuitGame", "SettingsMenu.ShowLeaderboard", "SettingsMenu.TrackingAccepted",
        "SettingsMenu.PolicyLink", "SettingsMenu.TermsLink", "SettingsMenu.OrvoStore", "SettingsMenu.PellaStore"}) {
    r.calls[name] = [name = std::string(name)](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
      if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
      df::Button* button = boundButton(engine, name);
      if (!button) return name + ": the main menu is not in the active scene";
      if (!button->isActiveAndEnabled() || !button->interactable) return name + ": its control is not on screen now";
      button->click();
      return {};
    };
  }
  // No control erases the store; this call is a developer's way to a first launch.
  r.calls["SettingsMenu.del"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    if (std::string bad = noArguments("SettingsMenu.del", args); !bad.empty()) return bad;
    SettingsMenu* settings = live<SettingsMenu>(engine);
    if (!settings) return "SettingsMenu.del: the settings menu is not in the active scene";
    settings->del();
    return {};
  };

  // The end-of-run menu's controls. The rate prompt's answers also close the prompt, as its controls do.
  const std::pair<const char*, void (*)(DeathMenu&)> deathMenuCalls[] = {
      {"DeathMenu.Restart", [](DeathMenu& m) { m.Restart(); }},
      {"DeathMenu.ToMenu", [](DeathMenu& m) { m.ToMenu(); }},
      {"DeathMenu.NeverRate",
       [](DeathMenu& m) {
         m.NeverRate();
         if (m.RatePopupObj) m.RatePopupObj->setActive(false);
       }},
      {"DeathMenu.RedirectToRate",
       [](DeathMenu& m) {
         m.RedirectToRate();
         if (m.RatePopupObj) m.RatePopupObj->setActive(false);
       }},
      {"DeathMenu.activateButtons", [](DeathMenu& m) { m.activateButtons(); }},
      {"DeathMenu.delayButtons", [](DeathMenu& m) { m.start(m.delayButtons()); }},
  };
  for (const auto& [name, op] : deathMenuCalls) {
    r.calls[name] = [name = std::string(name), op = op](df::Engine& engine,
                                                        const std::vector<std::string>& args) -> std::string {
      if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
      DeathMenu* menu = live<DeathMenu>(engine);
      if (!menu) return name + ": the end-of-run menu is not in the active scene";
      op(*menu);
      return {};
    };
  }

  // The revive offer's controls: its button takes the offer (the argument says which reward), its
  // decline lets the death stand.
  r.calls["GameController.PlayRewardedVideoAd"] = [](df::Engine& engine,
                                                     const std::vector<std::string>& args) -> std::string {
    const std::string name = "GameController.PlayRewardedVideoAd";
    if (args.size() != 1) return name + " takes one integer argument, got " + std::to_string(args.size());
    int boolnum = 0;
    const std::string& text = args[0];
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), boolnum);
    if (text.empty() || err != std::errc() || end != text.data() + text.size())
      return name + ": the argument must be an integer, got \"" + df::safetext::printable(text, 40) + "\"";
    GameController* gc = live<GameController>(engine);
    if (!gc) return name + ": the run controller is not in the active scene";
    gc->RewardOfferPressed(boolnum);
    return {};
  };
  r.calls["GameController.ReviveFailed"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    if (std::string bad = noArguments("GameController.ReviveFailed", args); !bad.empty()) return bad;
    GameController* gc = live<GameController>(engine);
    if (!gc) return "GameController.ReviveFailed: the run controller is not in the active scene";
    gc->ReviveFailed();
    return {};
  };

  // The run controller's other operations for the scene: the advert's outcome and the revive it pays
  // for, the advert and banner hooks, and the delayed way out of a run.
  using ControllerCall = std::string (*)(GameController&, const std::string&, const std::vector<std::string>&);
  const std::pair<const char*, ControllerCall> controllerCalls[] = {
      {"GameController.RewardYesOrNo",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         bool yes = false;
         if (std::string bad = boolArgument(name, args, yes); !bad.empty()) return bad;
         gc.RewardYesOrNo(yes);
         return {};
       }},
      {"GameController.RevivePlayer",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
         gc.RevivePlayer();
         return {};
       }},
      {"GameController.ShowRewardAdWhenReady",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
         gc.start(gc.ShowRewardAdWhenReady());
         return {};
       }},
      {"GameController.LoadInterstitialdAdThing",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
         gc.LoadInterstitialdAdThing();
         return {};
       }},
      {"GameController.LoadBannerAdThing",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
         gc.LoadBannerAdThing();
         return {};
       }},
      {"GameController.RepeateDisbleBannerTurnOnOff",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         bool on = false;
         if (std::string bad = boolArgument(name, args, on); !bad.empty()) return bad;
         gc.RepeateDisbleBannerTurnOnOff(on);
         return {};
       }},
      {"GameController.DelaySceneChange",
       [](GameController& gc, const std::string& name, const std::vector<std::string>& args) -> std::string {
         bool notmenu = false;
         if (std::string bad = boolArgument(name, args, notmenu); !bad.empty()) return bad;
         gc.start(gc.DelaySceneChange(notmenu));
         return {};
       }},
  };
  for (const auto& [name, op] : controllerCalls) {
    r.calls[name] = [name = std::string(name), op = op](df::Engine& engine,
                                                        const std::vector<std::string>& args) -> std::string {
      GameController* gc = live<GameController>(engine);
      if (!gc) return name + ": the run controller is not in the active scene";
      return op(*gc, name, args);
    };
  }

  // The pause screen's buttons: a call does what a tap does, so a control that is not on screen
  // (the pause control while paused, resume during the countdown) refuses.
  for (const char* name : {"PauseMenu.Pause", "PauseMenu.Resume", "PauseMenu.PlayMenu", "PauseMenu.QuitGame"}) {
    r.calls[name] = [name = std::string(name)](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
      if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
      df::Button* button = boundButton(engine, name);
      if (!button) return name + ": the pause menu is not in the active scene";
      if (!button->isActiveAndEnabled() || !button->interactable) return name + ": its control is not on screen now";
      button->click();
      return {};
    };
  }

  // The settings screen's buttons, the same on both scenes: a call does what a tap does.
  std::vector<std::string> settingsOperations{"SettingsScreen.Open",
                                              "SettingsScreen.Close",
                                              "SettingsScreen.MusicQuieter",
                                              "SettingsScreen.MusicLouder",
                                              "SettingsScreen.EffectsQuieter",
                                              "SettingsScreen.EffectsLouder",
                                              "SettingsScreen.ToggleFullscreen",
                                              "SettingsScreen.ToggleReducedMotion",
                                              "SettingsScreen.ToggleReducedFlashes",
                                              "SettingsScreen.ResetKeys"};
  for (std::size_t i = 0; i < df::KeyGestures::kBoundCount; ++i)
    settingsOperations.push_back(
        "SettingsScreen.Choose" +
        std::string(SettingsScreen::keyPreference(static_cast<df::KeyGestures::Bound>(i))).substr(3) + "Key");
  for (const std::string& name : settingsOperations) {
    r.calls[name] = [name](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
      if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
      df::Button* button = boundButton(engine, name);
      if (!button) return name + ": the settings screen is not in the active scene";
      if (!button->isActiveAndEnabled() || !button->interactable) return name + ": its control is not on screen now";
      button->click();
      return {};
    };
  }
  // F11 switches full screen on and off anywhere, as the settings screen does.
  r.calls["SettingsScreen.FullscreenKey"] = [](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
    const std::string name = "SettingsScreen.FullscreenKey";
    if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
    SettingsScreen* screen = live<SettingsScreen>(engine);
    if (!screen) return name + ": the settings screen is not in the active scene";
    screen->ToggleFullscreen();
    return {};
  };
  r.fullscreenCall = "SettingsScreen.FullscreenKey";

  // The pause menu's operations that no control of ours is bound to, and the click sound that the
  // controls play.
  r.calls["PauseMenu.enablePauseMenu"] = r.calls.at("PauseMenu.Pause");
  r.calls["PauseMenu.PauseAudiosControl"] = [](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
    const std::string name = "PauseMenu.PauseAudiosControl";
    bool pause = false;
    if (std::string bad = boolArgument(name, args, pause); !bad.empty()) return bad;
    PauseMenu* menu = live<PauseMenu>(engine);
    if (!menu) return name + ": the pause menu is not in the active scene";
    menu->PauseAudiosControl(pause);
    return {};
  };
  for (const char* name : {"PauseMenu.LoadMenu", "PauseMenu.OptionsMenu"}) {
    r.calls[name] = [name = std::string(name)](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
      if (std::string bad = noArguments(name, args); !bad.empty()) return bad;
      PauseMenu* menu = live<PauseMenu>(engine);
      if (!menu) return name + ": the pause menu is not in the active scene";
      name == "PauseMenu.LoadMenu" ? menu->LoadMenu() : menu->OptionsMenu();
      return {};
    };
  }
  r.calls["ClickSound.Click"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    const std::string name = "ClickSound.Click";
    if (args.size() != 1) return name + " takes one integer argument, got " + std::to_string(args.size());
    int index = 0;
    const std::string& text = args[0];
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (text.empty() || err != std::errc() || end != text.data() + text.size())
      return name + ": the argument must be an integer, got \"" + text + "\"";
    ClickSound* clicker = live<ClickSound>(engine);
    if (!clicker) return name + ": no click sound in the active scene";
    clicker->Click(index);
    return {};
  };

  // The pause screen's and the main menu's switches take the new state: 1 or true for on, 0 or false for off.
  const std::pair<const char*, const char*> pauseSwitches[] = {{"PauseMenu.SetVolumeToggle", "musicToggle"},
                                                               {"PauseMenu.SetSFXToggle", "sfxToggle"},
                                                               {"SettingsMenu.SetVolumeToggle", "musicToggle"},
                                                               {"SettingsMenu.SetSFXToggle", "sfxToggle"}};
  for (const auto& [name, object] : pauseSwitches) {
    r.calls[name] = [name = std::string(name), object = std::string(object)](
                        df::Engine& engine, const std::vector<std::string>& args) -> std::string {
      if (args.size() != 1) return name + " takes one argument (1 or 0), got " + std::to_string(args.size());
      const std::string& text = args[0];
      bool on = false;
      if (text == "1" || text == "true") {
        on = true;
      } else if (text != "0" && text != "false") {
        return name + ": the argument must be 1, 0, true or false, got \"" + text + "\"";
      }
      bool inMenu = name.rfind("SettingsMenu.", 0) == 0;
      df::Toggle* toggle = namedToggle(engine, object);
      PauseMenu* pause = inMenu ? nullptr : live<PauseMenu>(engine);
      SettingsMenu* settings = inMenu ? live<SettingsMenu>(engine) : nullptr;
      if (!toggle || (!pause && !settings))
        return name + (inMenu ? ": the main menu" : ": the pause menu") + " is not in the active scene";
      if (!toggle->isActiveAndEnabled()) return name + ": the switch is not on screen now";
      // The operation runs even when the switch already shows that state, as a direct call of it would.
      toggle->setIsOnWithoutNotify(on);
      bool music = name.find("SetVolumeToggle") != std::string::npos;
      if (pause) {
        if (music)
          pause->SetVolumeToggle(on);
        else
          pause->SetSFXToggle(on);
      } else if (music) {
        settings->SetVolumeToggle(on);
      } else {
        settings->SetSFXToggle(on);
      }
      return {};
    };
  }

  // The spawn recorder's window and its report of a passing rock (a developer's tool: nothing in
  // the game calls them).
  r.calls["JsonData.SpawnGateCountdown"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    if (std::string bad = noArguments("JsonData.SpawnGateCountdown", args); !bad.empty()) return bad;
    JsonData* jd = live<JsonData>(engine);
    if (!jd) return "JsonData.SpawnGateCountdown: the level data is not in the active scene";
    jd->start(jd->SpawnGateCountdown());
    return {};
  };
  r.calls["JsonData.SaveData"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    const std::string name = "JsonData.SaveData";
    if (args.size() != 4)
      return name + " takes four numbers (x, speed, size, level), got " + std::to_string(args.size());
    float v[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string& text = args[i];
      auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v[i]);
      if (text.empty() || err != std::errc() || end != text.data() + text.size() || !std::isfinite(v[i]))
        return name + ": argument " + std::to_string(i + 1) + " must be a finite number, got \"" +
               df::safetext::printable(text, 40) + "\"";
    }
    JsonData* jd = live<JsonData>(engine);
    if (!jd) return name + ": the level data is not in the active scene";
    jd->SaveData(v[0], v[1], v[2], v[3]);
    return {};
  };

  r.statics = {
      {"PowerBar.power", [] { return &PowerBar::power; }},
      {"PauseMenu.GameIsPaused", [] { return &PauseMenu::GameIsPaused; }},
      {"SpawnRecorderScript.aliveCountE1", [] { return &SpawnRecorderScript::aliveCountE1; }},
      // The live settings menu shows by its object's name.
      {"SettingsMenu.inst", [] { return &SettingsMenu::inst; }, df::ComponentShows::Name},
  };

  // A window left alone pauses the run; a source without an output of its own plays through the master mixer.
  r.backCall = "PauseMenu.Pause";
  r.screenButton = "uiButton";
  r.defaultMixer = "Master";
  r.musicMixer = "Music";
  r.tags.assign(std::begin(tag::kAll), std::end(tag::kAll));

  r.setup = [](df::Engine& engine) {
    resetStatics();
    registerAssets(engine);
    registerLevelAsset(engine);
    // Dash and smash keys touch the character, as a finger would.
    engine.keyGestures().aimAt("Player", Bird::kSwipeThreshold);
    // Escape, the controller's Start and east buttons: pause a run and resume it from the pause
    // screen, turn the revive offer down, leave the end-of-run menu for the main menu.
    engine.keyGestures().setBackOperations({"PauseMenu.Pause", "PauseMenu.Resume", "GameController.ReviveFailed",
                                            "DeathMenu.ToMenu", "SettingsScreen.Close"});
    // Where focus starts on each screen; the pause control has Escape and takes no focus in a run.
    engine.focus().setMainOperations({"SettingsMenu.TrackingAccepted", "MainMenu.PlayGame", "PauseMenu.Resume",
                                      "GameController.PlayRewardedVideoAd", "DeathMenu.Restart",
                                      "SettingsScreen.MusicQuieter"});
    engine.focus().setSkippedOperations({"PauseMenu.Pause"});
  };
  return r;
}

}  // namespace deepfall
