#include "scenes/GameRegistry.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "gameflow/GameController.h"
#include "hazards/ObjectPooler.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Toggle.h"
#include "player/PowerBar.h"
#include "scenes/Assets.h"
#include "scenes/GameScene.h"
#include "scenes/LevelAsset.h"
#include "scenes/MenuScene.h"
#include "ui/DeathMenu.h"
#include "ui/MainMenu.h"
#include "ui/PauseMenu.h"
#include "ui/SettingsMenu.h"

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

// A new engine is a fresh launch of the game: the static fields start over.
void resetStatics() {
  PowerBar::power = 0;
  PauseMenu::GameIsPaused = false;
  ObjectPooler::SharedInstance = nullptr;
}

}  // namespace

df::GameRegistry gameRegistry() {
  df::GameRegistry r;
  r.scenes = {{0, "MainMenu", buildMenuScene}, {1, "Game", buildGameScene}};

  r.calls["MainMenu.PlayGame"] = [](df::Engine& engine, const std::vector<std::string>& args) -> std::string {
    if (std::string bad = noArguments("MainMenu.PlayGame", args); !bad.empty()) return bad;
    MainMenu* menu = live<MainMenu>(engine);
    if (!menu) return "MainMenu.PlayGame: the main menu is not in the active scene";
    menu->PlayGame();
    return {};
  };

  r.calls["SettingsMenu.ShowLeaderboard"] = [](df::Engine& engine,
                                               const std::vector<std::string>& args) -> std::string {
    if (std::string bad = noArguments("SettingsMenu.ShowLeaderboard", args); !bad.empty()) return bad;
    SettingsMenu* settings = live<SettingsMenu>(engine);
    if (!settings) return "SettingsMenu.ShowLeaderboard: the settings menu is not in the active scene";
    settings->ShowLeaderboard();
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
      return name + ": the argument must be an integer, got \"" + text + "\"";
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

  // The pause screen's switches take the new state: 1 or true for on, 0 or false for off.
  const std::pair<const char*, const char*> pauseSwitches[] = {{"PauseMenu.SetVolumeToggle", "musicToggle"},
                                                               {"PauseMenu.SetSFXToggle", "sfxToggle"}};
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
      df::Toggle* toggle = namedToggle(engine, object);
      PauseMenu* menu = live<PauseMenu>(engine);
      if (!toggle || !menu) return name + ": the pause menu is not in the active scene";
      if (!toggle->isActiveAndEnabled()) return name + ": the switch is not on screen now";
      // The operation runs even when the switch already shows that state, as a direct call of it would.
      toggle->setIsOnWithoutNotify(on);
      if (name == "PauseMenu.SetVolumeToggle")
        menu->SetVolumeToggle(on);
      else
        menu->SetSFXToggle(on);
      return {};
    };
  }

  r.statics.push_back([](df::FieldList& f) {
    f.add("PowerBar.power", PowerBar::power);
    f.add("PauseMenu.GameIsPaused", PauseMenu::GameIsPaused);
  });

  r.tags = {"Player",  "GameController", "Recorder", "Hazard1",   "Wall Ob",  "Hazard",  "Hazard2",
            "Hazard3", "Bronze Coin",    "Heart",    "whooshCol", "Flagpole", "bgrocky", "Soul Effect"};

  r.setup = [](df::Engine& engine) {
    resetStatics();
    registerAssets(engine);
    registerLevelAsset(engine);
  };
  return r;
}

}  // namespace deepfall
