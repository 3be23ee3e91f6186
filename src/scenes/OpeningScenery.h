#pragma once

#include "platform/core/Math.h"

namespace df {
class Animator;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class GodsStuff;

// The objects of the game scene that the opening animates; the run controller shows the sky,
// the clouds and the overlay and starts the ground's part when the scene is entered from the menu.
struct OpeningParts {
  df::GameObject& sky;
  df::GameObject& clouds;
  df::GameObject& black;
  df::GameObject& ground;
  df::Animator& groundAnim;
  df::GameObject& cave;    // shown when the overlay is fully dark
  df::Vec3 playerAt;       // where the character starts, in the world
  int playerSortingOrder;  // the restart's flash draws over the character
};

// The opening from the menu, in game seconds: the character falls past the clouds (to 0.45) and
// lands on the ground strip with a thump (0.3); the strip gives way under it (0.6 to 1.1) while
// the screen darkens (fully dark at 1.4, when the sky is swapped for the cave); the dark lifts
// over the cave (1.6 to 2.3), before the first wave comes up into view. Builds the animations, the
// wisps, the restart's flash of the character and the `GodsStuff` that ends the opening.
GodsStuff& buildOpening(df::Scene& scene, const OpeningParts& parts);

}  // namespace deepfall
