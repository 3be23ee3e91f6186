#pragma once

#include <string>

namespace deepfall {

// Reads a whole file given on the command line into `out`; "-" reads standard input.
// Returns false when it cannot be read.
bool readInputFile(const std::string& path, std::string& out);

}  // namespace deepfall
