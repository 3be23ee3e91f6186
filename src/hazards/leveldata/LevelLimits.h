#pragma once

namespace deepfall {

// The range of each recorded number that the game can place. Past these a rock no longer has a
// shape or a path the physics can hold (a rock of scale 1e20 has no usable outline), so the level
// reader refuses such an entry, and `deepfall levels check` with it. The shaft is 6 units wide and
// recorded speeds are about 10 units a second: the bounds leave authors plenty of room.
struct LevelLimits {
  static constexpr float kLowestTimeBetween = 0, kHighestTimeBetween = 3600;  // game seconds
  static constexpr float kLowestXpos = -100, kHighestXpos = 100;              // world units
  static constexpr float kLowestSpeed = -1000, kHighestSpeed = 1000;          // world units a second
  static constexpr float kLowestSize = 0, kHighestSize = 20;                  // scale of a rock
};

}  // namespace deepfall
