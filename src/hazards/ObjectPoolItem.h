#pragma once

#include <string>

#include "platform/core/Scene.h"

namespace deepfall {

// One row of the pool's configuration: what to make, how many up front, and whether it may grow.
// `tag` is the tag the template gives its root, so that a row can grow before it has made anything.
struct ObjectPoolItem {
  df::Template objectToPool;
  int amountToPool = 0;
  bool shouldExpand = true;
  std::string tag;
};

}  // namespace deepfall
