#pragma once

#include <vector>

#include "hazards/leveldata/RockSpawnData.h"

namespace deepfall {

// The flat list of every recorded rock of every level and group. A group is the set of entries
// that share `idLevel` and `idGroup`; they need not be next to each other.
struct SpawnGroup {
  std::vector<RockSpawnData> rocks;
};

}  // namespace deepfall
