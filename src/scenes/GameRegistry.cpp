#include "scenes/GameRegistry.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "gameflow/GameController.h"
#include "hazards/ObjectPooler.h"
#include "platform/Scene.h"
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
