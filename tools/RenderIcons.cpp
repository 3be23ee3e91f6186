// deepfall_icons OUTDIR SIZE...: paints the game's icon at each size into
// OUTDIR/hicolor/NxN/apps/deepfall.png, the layout of the icon theme it is installed into.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "art/ArtIcon.h"
#include "platform/sdl/PngWriter.h"

// Exits with 2 for arguments it cannot use and 1 when a folder or picture cannot be written. Sizes
// are handled one by one, so icons made before a failure stay.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: deepfall_icons OUTDIR SIZE...\n";
    return 2;
  }
  namespace fs = std::filesystem;
  for (int i = 2; i < argc; ++i) {
    // Text that does not start with a number gives 0, which the range check refuses.
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::cerr << "deepfall_icons: size \"" << argv[i] << "\" is not a whole number of pixels from 1 to 1024\n";
      return 2;
    }
    const df::Sprite icon = deepfall::gameIcon(size);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(icon.pixels.size() * 4);
    // Splits each pixel into bytes from the highest down, whatever the machine's byte order:
    // 0x11223344 becomes 11, 22, 33, 44.
    for (std::uint32_t p : icon.pixels)
      for (int shift : {24, 16, 8, 0}) rgba.push_back(static_cast<std::uint8_t>(p >> shift));
    const std::string side = std::to_string(size);
    const fs::path folder = fs::path(argv[1]) / "hicolor" / (side + "x" + side) / "apps";
    std::error_code error;
    // A folder that already exists is no error, so the tool can run again over its own output.
    fs::create_directories(folder, error);
    if (error) {
      std::cerr << "deepfall_icons: cannot make " << folder.string() << ": " << error.message() << '\n';
      return 1;
    }
    if (std::string failed = df::PngWriter::write((folder / "deepfall.png").string(), size, size, rgba);
        !failed.empty()) {
      std::cerr << "deepfall_icons: " << failed << '\n';
      return 1;
    }
  }
  return 0;
}
