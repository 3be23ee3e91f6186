#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace deepfall {

// `deepfall levels check FILE`: reads a level data file as the game would and prints a short
// report: entries per level, the drawn groups with fewer than two entries (they place nothing),
// malformed entries with their line and column, and placed rocks whose speed would not rise at the
// start of a run, and groups that leave less room to pass than the game promises (measured with
// the game's own collider sizes). `deepfall levels rules` prints, as JSON, the numbers that level
// data must fit (shaft, collider sizes, the gap rule, the drawn levels), for the level generator.
// `args` are the words after "levels". Returns the exit status: 0 for a playable
// file, 1 for one with problems, 2 when the file cannot be read or the command is misused.
int runLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace deepfall
