#pragma once

#include <array>

namespace deepfall {

// A level that the rock-group handler plays, with the group numbers it draws for it (0 to
// groupCount - 1), the amount it takes off every recorded speed there, and whether a size-0 entry
// becomes a side spike (the hell biomes) or a rock of scale 0.
struct DrawnLevel {
  int idLevel;
  int groupCount;
  float minSpeedJsonAdjustor;
  bool sideSpikes;
  const char* biome;
};

// In biome order; level 5 is never drawn. The draws themselves are `JsonData::SpecifyLevelDupe`.
inline constexpr std::array<DrawnLevel, 6> kDrawnLevels{{
    {1, 123, 5.5f, false, "rocky cave"},
    {6, 76, 5.5f, false, "dirt"},
    {2, 75, 6.5f, false, "lava"},
    {3, 75, 6.5f, true, "hell, red light"},
    {4, 110, 6.5f, true, "hell, red light"},
    {7, 72, 6.5f, true, "hell, green light"},
}};

// How many group numbers are drawn for `idLevel`; 0 for a level that is never played.
constexpr int drawnGroupCount(int idLevel) {
  for (const DrawnLevel& l : kDrawnLevels)
    if (l.idLevel == idLevel) return l.groupCount;
  return 0;
}

}  // namespace deepfall
