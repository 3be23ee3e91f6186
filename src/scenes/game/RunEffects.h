#pragma once

namespace df {
class GameObject;
class ParticleSystem;
class Scene;
}  // namespace df

namespace deepfall {

// The arrow effects: the boost's, the constant speed streaks, the biome change's and the orb's.
struct RunEffects {
  df::GameObject& arrows;
  df::GameObject& ArrowPart;
  df::GameObject& arrowsConst;
  df::GameObject& arrowslvl;
  df::GameObject& ArrowPartLvlUp;
  df::GameObject& ArrowPartGetOrb;
};

RunEffects buildRunEffects(df::Scene& scene);

}  // namespace deepfall
