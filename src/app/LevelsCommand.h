#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace deepfall {

// `deepfall levels check FILE`: reads a level data file as the game would and prints a short
// report: entries per level, the drawn groups with fewer than two entries (they place nothing),
// malformed entries with their line and column, and placed rocks whose speed would not rise at the
// start of a run. `args` are the words after "levels". Returns the exit status: 0 for a playable
// file, 1 for one with problems, 2 when the file cannot be read or the command is misused.
int runLevelsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace deepfall
