#pragma once

// How soon the character answers one input, in frames, through the simulator: the input is a script
// line at the start of frame N (as the window hands over a frame's events), and a snapshot after
// each of the following frames shows when the dash starts and when the character moves. The run
// has the tutorial done and no hazards, so only the input moves the character. Used by the input
// tests and by the figures of the benchmarks.
#include <string>

namespace deepfall {

struct InputEffect {
  std::string error;   // why the run could not be made; empty when it ran
  int dash = -1;       // frames after frame N whose end first shows a dash under way; -1: none
  bool right = false;  // the dash goes right
  int move = -1;       // frames after frame N whose end first shows the character elsewhere; -1: none
};

// At 60 frames a second the game clock runs 50 physics steps a second, so every sixth frame runs
// none: the default input frame, 301, has steps in both frames after it.
InputEffect inputEffect(const std::string& command, int inputFrame = 301);

}  // namespace deepfall
