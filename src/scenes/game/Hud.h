#pragma once

namespace df {
class Animator;
class GameObject;
class HoldButton;
class Scene;
class TextLabel;
}  // namespace df

namespace deepfall {

// What the run shows over the shaft: the distance and the best, the in-run new-best line, the pause
// control, the press-and-hold control and its neighbours, the smash's white flash and the skull.
struct Hud {
  df::GameObject& normHolder;
  df::GameObject& altHolder;
  df::GameObject& scoreTextObj;
  df::TextLabel& scoreText;
  df::GameObject& highscoreTextObj;
  df::TextLabel& highscoreText;
  df::GameObject& newScoreIngameTextObj;
  df::GameObject& pauseButton;
  df::GameObject& DashButtons;
  df::GameObject& downButton;
  df::HoldButton& hold;
  df::GameObject& enabledDashButton;
  df::GameObject& downPowerButton;
  df::Animator& pWhiteFlashAnim;
  df::GameObject& Skull;
  df::GameObject& skullImg;
  df::Animator& skullImgAnim;
};

Hud buildHud(df::Scene& scene, df::GameObject& canvas);

}  // namespace deepfall
