/*
 * Loads a whole file or standard input into one string; a named file that fails to open or read
 * leaves the caller's string as it was.
 */
#include "app/InputFile.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace deepfall {

bool readInputFile(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  out = text.str();
  return true;
}

}  // namespace deepfall
