#pragma once

namespace df {
class Animator;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class HintWords;

// The tutorial's hints under the animator that makes them swell.
struct TutorialHints {
  df::Animator& tutAnim;
  df::GameObject& tick;
  df::GameObject& Cross;
  df::GameObject& Go;
  df::GameObject& SwipeArrow;
  df::GameObject& pressScreenTut;
  df::GameObject& TapDodgeTxt;
  df::GameObject& HoldForSpeed;
  df::GameObject& Collect;
  df::GameObject& DoubleForPower;
  df::GameObject& dodgeHint;  // step one's: shown by the run control while the rock is to be dodged
  HintWords& words;           // their words, in those of what the player plays with
};

TutorialHints buildTutorialHints(df::Scene& scene, df::GameObject& canvas);

}  // namespace deepfall
