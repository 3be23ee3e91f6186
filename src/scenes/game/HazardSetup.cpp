/*
 * Creates what supplies a run with hazards and coins: the level data and its recorder on one
 * tagged object, a pool described by a table of templates, and a separate coin spawner.
 */
#include "scenes/game/HazardSetup.h"

#include "gameflow/Tags.h"
#include "hazards/CoinSpawner.h"
#include "hazards/ObjectPooler.h"
#include "hazards/leveldata/JsonData.h"
#include "hazards/leveldata/SpawnRecorderScript.h"
#include "scenes/GameTuning.h"
#include "scenes/HazardTemplates.h"
#include "scenes/SceneKit.h"

namespace deepfall {

HazardSetup buildHazardSetup(df::Scene& s) {
  df::GameObject& recorder = kit::object(s, "Recorder", nullptr, {}, true, tag::kRecorder);
  auto& jd = recorder.add<JsonData>();
  recorder.add<SpawnRecorderScript>();
  auto& pool = kit::object(s, "ObjectPooler").add<ObjectPooler>();
  buildHazardFrame(s, tuning::kSpawnHeight);
  buildCleanUpArea(s);
  // Each row keeps a template together with its own count and tag, so a new kind of hazard needs
  // all of them in one row.
  pool.itemsToPool = {{risingRockTemplate(), tuning::kPooledRocks, true, tag::kRock},
                      {spikeWallTemplate(), tuning::kPooledWalls, true, tag::kSpikeWall},
                      {sideSpikeTemplate(), tuning::kPooledSideSpikes, true, tag::kSideSpike},
                      {soulTemplate(), tuning::kPooledSouls, true, tag::kSoulEffect}};
  auto& coins = kit::object(s, "CoinSpawner").add<CoinSpawner>();
  // Coins stay out of the pool's table; the spawner holds their template itself.
  coins.coinB = coinTemplate("coin", tag::kCoin, "orb");
  return {jd, pool, coins};
}

}  // namespace deepfall
