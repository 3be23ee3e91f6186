#pragma once

#include <ostream>
#include <string_view>

namespace deepfall {

// The window's half of the game is a program of its own, so that `deepfall sim` and the other
// headless commands never load the window's libraries. `deepfall` hands it play, the gallery and
// replays by running it in its own place with the same arguments.
//
// Looks for the program `name` next to this one (a build folder), then in `installedFolder`, a path
// relative to this program's folder (an installed game keeps it under libexec), and never on PATH
// or in the working folder. Returns only when it could not be started: exit status 2, after one
// line on `err` that names where it looked.
int runWindowProgram(char** argv, std::string_view name, std::string_view installedFolder, std::ostream& err);

}  // namespace deepfall
