// The browser build's font: the game's one family, subset at build time to the characters the game
// draws and put in the page's data at /font (the browser has no fontconfig to ask).
#include <sys/stat.h>

#include "platform/sdl/SystemFont.h"

namespace df {

std::string findSystemFont(const std::string& family, std::string& error) {
  const std::string file = "/font/DejaVuSans.ttf";
  struct stat info;
  if (family != "DejaVu Sans" || ::stat(file.c_str(), &info) != 0) {
    error = "the page's data has no font \"" + family + "\"";
    return "";
  }
  error.clear();
  return file;
}

}  // namespace df
