#pragma once

namespace df {
class Scene;
}  // namespace df

namespace deepfall {

class CoinSpawner;
class JsonData;
class ObjectPooler;

// The level data with the spawn recorder, the pool of hazards, the hazards' frame and clean-up
// area, and the coin spawner.
struct HazardSetup {
  JsonData& jd;
  ObjectPooler& pool;
  CoinSpawner& coins;
};

HazardSetup buildHazardSetup(df::Scene& scene);

}  // namespace deepfall
