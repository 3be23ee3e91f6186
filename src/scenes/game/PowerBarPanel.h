#pragma once

namespace df {
class Animator;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class PowerBar;

// The power meter on the interface: its fill, the smash's colour over it, the ready glow and
// pulse, the ready effect, and the frame; and the plain meter object hidden at the end of a run.
struct PowerBarPanel {
  df::GameObject& powerBarObj;
  PowerBar& powerBar;
  df::Animator& pBarAnim;
  df::GameObject& powerBarOnly;
};

PowerBarPanel buildPowerBarPanel(df::Scene& scene, df::GameObject& canvas);

}  // namespace deepfall
