#include "scenes/MenuScene.h"

#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Scene.h"
#include "platform/TextLabel.h"
#include "ui/MainMenu.h"
#include "ui/SettingsMenu.h"

namespace deepfall {

namespace {

// The scene's settings.
namespace tuning {
// The board the best distance goes to, as the leaderboard service knows it.
constexpr const char* kLeaderboardName = "deepfall.best.distance";
}  // namespace tuning

}  // namespace

void buildMenuScene(df::Scene& s) {
  df::GameObject& cameraObj = s.create("Main Camera");
  cameraObj.transform().localPosition = {0, 0, -10};
  cameraObj.add<df::Camera>();

  df::GameObject& menuObj = s.create("MainMenu");
  auto& menu = menuObj.add<MainMenu>();
  df::GameObject& settingsObj = s.create("SettingsMenu");
  auto& settings = settingsObj.add<SettingsMenu>();
  settings.LumoLeaderboardName = tuning::kLeaderboardName;

  df::GameObject& canvas = s.create("Canvas");
  df::GameObject& title = s.create("title", "Untagged", &canvas);
  title.transform().localPosition = {0, 500, 0};
  title.add<df::TextLabel>("Deepfall").fontSize = 120;
  df::GameObject& play = s.create("playButton", "Untagged", &canvas);
  play.add<df::Button>("MainMenu.PlayGame", [&menu] { menu.PlayGame(); });
  play.add<df::TextLabel>("Play").fontSize = 72;
  df::GameObject& leaderboard = s.create("leaderboardButton", "Untagged", &canvas);
  leaderboard.transform().localPosition = {0, -200, 0};
  leaderboard.add<df::Button>("SettingsMenu.ShowLeaderboard", [&settings] { settings.ShowLeaderboard(); });
  leaderboard.add<df::TextLabel>("Leaderboard").fontSize = 60;
}

}  // namespace deepfall
