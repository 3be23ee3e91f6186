#pragma once

namespace df {
class AudioListener;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class PauseMenu;
struct Hud;

// The pause screen, hidden until the game is paused: the dimmed backdrop, the sound switches with
// their icons, resume, menu and quit, and the countdown; it binds the pause control of the HUD.
struct PauseScreen {
  PauseMenu& pause;
};

PauseScreen buildPauseScreen(df::Scene& scene, df::GameObject& canvas, const Hud& hud, df::AudioListener& listener);

}  // namespace deepfall
