#pragma once

#include "gameflow/Tags.h"
#include "platform/core/GameObject.h"

namespace deepfall {

// How high a rising hazard can go and still be in play. The clean-up area above the view returns
// every hazard that passes through it, but one that the speed ramps have made faster than the
// area is tall per frame (far past 50,000 s of play) would jump over it unseen and rise for ever.
// Only such a hazard gets this high: there it goes back to the pool all the same.
inline constexpr float kHazardReach = 1000;

inline void returnBeyondReach(df::GameObject& hazard, float y) {
  if (y > kHazardReach && tag::isHurtingHazard(hazard)) hazard.setActive(false);
}

}  // namespace deepfall
