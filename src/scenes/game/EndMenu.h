#pragma once

namespace df {
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class DeathMenu;
struct Hud;
struct PowerBarPanel;

// The end-of-run menu: the distance and the phrase, restart and menu (children 2 and 3), the
// new-best line and its confetti, and the rate prompt; it hides the run's controls when it opens.
struct EndMenu {
  DeathMenu& deathMenu;
};

EndMenu buildEndMenu(df::Scene& scene, df::GameObject& canvas, const Hud& hud, const PowerBarPanel& powerBar);

}  // namespace deepfall
