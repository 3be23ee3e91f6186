#pragma once

#include <array>

namespace df {
class Animator;
class GameObject;
class Scene;
}  // namespace df

namespace deepfall {

class Ground;
class caveBgMovement;

// The ground strip, the biome backgrounds (0 rocky cave, 1 dirt, 2 lava, 3 hell) with their
// leaving animations, the opening's sky, clouds and overlay, the fall lines, and the opening itself.
struct Backdrop {
  df::GameObject& groundObj;
  Ground& ground;
  df::Animator& groundAnim;
  df::GameObject& skybg;
  df::GameObject& Clouds;
  df::GameObject& blackthing;
  df::GameObject& cavebgStartOnly;
  std::array<df::GameObject*, 4> backgrounds;
  std::array<caveBgMovement*, 4> movers;
  std::array<df::Animator*, 4> exits;
  df::GameObject& CharFallLines;
};

Backdrop buildBackdrop(df::Scene& scene, df::GameObject& dirLight);

}  // namespace deepfall
