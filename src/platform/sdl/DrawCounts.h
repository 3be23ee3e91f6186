#pragma once

namespace df {

// What one draw of the scene put on the picture; the bench prints it beside its frame times.
struct DrawCounts {
  int sprites = 0;    // world sprites inside the picture (a repeating picture counts once)
  int particles = 0;  // particles of all systems
  int texts = 0;      // lines of text
  int panels = 0;     // interface images and plain areas
};

}  // namespace df
