#pragma once

#include "hazards/leveldata/SpawnGroup.h"

namespace deepfall {

// The top-level object of the level text: {"groups": {"rocks": [...]}}.
struct JsonWrapper {
  SpawnGroup groups;
};

}  // namespace deepfall
