#pragma once

#include <string_view>

namespace df {

// What the game needs to know of a picture or a sound without making it: a picture's size, a sound's
// length. The build measures them from the game's own art and sound, so that a headless run can name
// every resource without painting or synthesising it.
struct SpriteFacts {
  std::string_view name;
  int width = 0, height = 0;
  float pixelsPerUnit = 100;
};

struct ClipFacts {
  std::string_view name;
  int sampleRate = 0;
  int frames = 0;
};

}  // namespace df
