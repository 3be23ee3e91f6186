/*
 * Builds the particle and streak effects that accompany the fall and returns their objects. The
 * boost effect starts inactive and the level-up burst waits to be played, while the streaks scroll
 * from the start.
 */
#include "scenes/game/RunEffects.h"

#include "platform/presentation/Animator.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/ScrollingTexture.h"
#include "scenes/GameTuning.h"
#include "scenes/SceneKit.h"

namespace deepfall {

RunEffects buildRunEffects(df::Scene& s) {
  df::GameObject& arrows = kit::object(s, "arrows");
  df::GameObject& ArrowPart = kit::object(s, "ArrowPart", &arrows, tuning::kAtPlayer, false);
  kit::effect(ArrowPart, {0.6f, 0.95f, 1, 0.7f}, 0.18f, 30);
  // The constant one: speed streaks over the whole view, rushing upward past the creature.
  df::GameObject& arrowsConst = kit::object(s, "arrowsConst", nullptr, tuning::kBehindView);
  kit::effect(arrowsConst, {1, 1, 1, 0.5f}, 0.05f, 0);
  kit::drawn(arrowsConst, "speedStreaks", tuning::kBackOrder + 3);
  auto& streakFlow = arrowsConst.add<df::ScrollingTexture>();
  arrowsConst.add<df::Animator>().addState(
      {.name = "rushing", .length = 0.8f, .loop = true, .animate = [&streakFlow](float t) {
         // The offset runs from 0 to -1 in 0.8 seconds, one whole texture height, so with a
         // repeating texture the jump back to 0 at the loop does not show.
         streakFlow.offset.y = -t / 0.8f;
       }});
  df::GameObject& arrowslvl = kit::object(s, "arrowslvl");
  df::GameObject& ArrowPartLvlUp = kit::object(s, "ArrowPartLvlUp", &arrowslvl, tuning::kBehindView);
  auto& levelUpArrows = kit::effect(ArrowPartLvlUp, {1, 0.85f, 0.4f, 0.9f}, 0.35f, 40);
  // Without this the burst would repeat after being played once.
  levelUpArrows.main.loop = false;
  levelUpArrows.playOnAwake = false;  // played at each biome change only
  df::GameObject& ArrowPartGetOrb = kit::object(s, "ArrowPartGetOrb", nullptr, tuning::kAtPlayer);
  kit::effect(ArrowPartGetOrb, {0.55f, 0.9f, 1, 0.9f}, 0.16f, 16).main.loop = false;
  // The fields are filled by position and all six have the same type, so a swapped pair would
  // still compile.
  return {arrows, ArrowPart, arrowsConst, arrowslvl, ArrowPartLvlUp, ArrowPartGetOrb};
}

}  // namespace deepfall
