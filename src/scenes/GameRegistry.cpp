#include "scenes/GameRegistry.h"

#include <string>
#include <vector>

#include "hazards/ObjectPooler.h"
#include "platform/Scene.h"
#include "player/PowerBar.h"
#include "scenes/Assets.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "ui/MainMenu.h"
#include "ui/PauseMenu.h"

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

  r.statics.push_back([](df::FieldList& f) {
    f.add("PowerBar.power", PowerBar::power);
    f.add("PauseMenu.GameIsPaused", PauseMenu::GameIsPaused);
  });

  r.tags = {"Player",  "GameController", "Recorder", "Hazard1",   "Wall Ob",  "Hazard",  "Hazard2",
            "Hazard3", "Bronze Coin",    "Heart",    "whooshCol", "Flagpole", "bgrocky", "Soul Effect"};

  r.setup = [](df::Engine& engine) {
    resetStatics();
    registerAssets(engine);
  };
  return r;
}

}  // namespace deepfall
