#pragma once

#include <string>
#include <vector>

#include "app/SimOptions.h"

namespace deepfall {

// What `deepfall ...` was asked to do.
struct CommandLine {
  enum class Mode { Sim, Play };
  Mode mode = Mode::Play;
  bool listCalls = false;  // `deepfall sim --list-calls`
  SimOptions options;
};

// Reads the arguments after the program name into `out`. Returns an empty text when they are
// good, or one line naming the option and the value that is wrong.
std::string parseCommandLine(const std::vector<std::string>& args, CommandLine& out);

}  // namespace deepfall
