#include "scenes/MenuScene.h"

#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Scene.h"
#include "platform/TextLabel.h"
#include "ui/MainMenu.h"

namespace deepfall {

void buildMenuScene(df::Scene& s) {
  df::GameObject& cameraObj = s.create("Main Camera");
  cameraObj.transform().localPosition = {0, 0, -10};
  cameraObj.add<df::Camera>();

  df::GameObject& menuObj = s.create("MainMenu");
  auto& menu = menuObj.add<MainMenu>();

  df::GameObject& canvas = s.create("Canvas");
  df::GameObject& title = s.create("title", "Untagged", &canvas);
  title.transform().localPosition = {0, 500, 0};
  title.add<df::TextLabel>("Deepfall").fontSize = 120;
  df::GameObject& play = s.create("playButton", "Untagged", &canvas);
  play.add<df::Button>("MainMenu.PlayGame", [&menu] { menu.PlayGame(); });
  play.add<df::TextLabel>("Play").fontSize = 72;
}

}  // namespace deepfall
