#pragma once

namespace df {
class Scene;
}  // namespace df

namespace deepfall {

class GameController;
class Score;
struct Backdrop;
struct EndMenu;
struct HazardSetup;
struct Hud;
struct PauseScreen;
struct PowerBarPanel;
struct ReviveOffer;
struct RunEffects;
struct SoundRig;
struct TutorialHints;

// The parts made before the run controller that it and the score refer to.
struct RunControlLinks {
  const Backdrop& backdrop;
  const SoundRig& sounds;
  const PowerBarPanel& power;
  const Hud& hud;
  const TutorialHints& hints;
  const ReviveOffer& revive;
  const PauseScreen& pause;
  const EndMenu& end;
  const RunEffects& effects;
  const HazardSetup& hazards;
};

// The run controller, with the score on the same object, and their settings.
struct RunControl {
  GameController& gc;
  Score& score;
};

RunControl buildRunControl(df::Scene& scene, const RunControlLinks& links);

}  // namespace deepfall
