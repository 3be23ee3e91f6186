#pragma once

#include <string>

namespace deepfall {

// Reads a whole file given on the command line into `out`; "-" reads standard input. Returns an
// empty text, or why it cannot be read ("does not exist", "is a folder, not a file", ...), so that
// the caller can name the option and the file in one line. A named pipe or a device is refused
// rather than waited on.
std::string readInputFile(const std::string& path, std::string& out);

}  // namespace deepfall
