#pragma once

#include "platform/Scene.h"

namespace deepfall {

// One row of the pool's configuration: what to make, how many up front, and whether it may grow.
struct ObjectPoolItem {
  df::Template objectToPool;
  int amountToPool = 0;
  bool shouldExpand = true;
};

}  // namespace deepfall
