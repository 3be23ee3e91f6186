#pragma once

namespace df {
class Scene;
}  // namespace df

namespace deepfall {

class PauseMenu;
class shake;

// The pursuer under its holder: child 0 the rolling rock, 1 the lethal contact, 2 the hazard
// destroyer of the final descent.
struct PursuerRig {
  shake& pursuer;
};

// It halts while `pause` is paused.
PursuerRig buildPursuerRig(df::Scene& scene, PauseMenu& pause);

}  // namespace deepfall
