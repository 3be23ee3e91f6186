#pragma once

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace deepfall {

// The hazards and pickups of the game scene: what the pool makes of rocks, spike walls, side spikes
// and souls, the best-score flagpole, the tutorial's rock, coins, hearts and orbs, and the areas
// that take hazards out at the top.

// Where spike walls and the flagpole place themselves: in this frame the spawn height `spawnY`
// is y -3.8. Made once per scene, before anything is taken from the pool.
void buildHazardFrame(df::Scene& scene, float spawnY);
// The trigger area above the top of the view that hands every hazard that passes back to the pool.
void buildCleanUpArea(df::Scene& scene);

df::Template risingRockTemplate();
df::Template spikeWallTemplate();
df::Template sideSpikeTemplate();
df::Template flagpoleTemplate();
// The single rock of the tutorial, made at (0, -3): it starts at the spawn height in the middle of the shaft.
df::Template tutorialRockTemplate(float spawnY);
// A coin or a heart (by its tag): a trigger area on a weightless body that fades once collected.
df::Template coinTemplate(const char* name, const char* tagName, const char* sprite);
// Three free orbs across the shaft.
df::Template orbsTemplate();
// The burst shown where the character gained a soul; it switches itself off.
df::Template soulTemplate();

}  // namespace deepfall
