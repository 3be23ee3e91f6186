#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace df {

// A picture by resource name: RGBA pixels, and how many of them make one world unit. A picture named
// ahead of being painted (see Resources) has its size and no pixels yet.
struct Sprite {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA, row by row from the top
  float pixelsPerUnit = 100;
};

}  // namespace df
