#pragma once

namespace df {
class Scene;
}  // namespace df

namespace deepfall {

class Bird;
class DeathMenu;
class GameController;
class PauseMenu;
class Score;
class shake;
struct CameraRig;
struct Hud;
struct PowerBarPanel;
struct ReviveOffer;
struct RunEffects;
struct SoundRig;

// What the character refers to of the parts made before it.
struct PlayerLinks {
  const CameraRig& view;
  const SoundRig& sounds;
  const PowerBarPanel& power;
  const Hud& hud;
  const ReviveOffer& revive;
  const RunEffects& effects;
  PauseMenu& pause;
  DeathMenu& deathMenu;
  shake& pursuer;
  GameController& gc;
  Score& score;
};

// The character under its holder: child 0 the visual root (its children 3 smash, 4 boost, 5 body,
// 7 hold-start), children 1 to 4 the side-hit effects; and the press-and-hold control's binding.
struct PlayerRig {
  Bird& bird;
};

PlayerRig buildPlayerRig(df::Scene& scene, const PlayerLinks& links);

}  // namespace deepfall
