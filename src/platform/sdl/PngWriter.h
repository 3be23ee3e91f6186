#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace df {

// Writes 8-bit RGBA pictures as PNG files (screenshots).
class PngWriter {
 public:
  // `rgba` holds width × height pixels, 4 bytes each (R, G, B, A), row by row from the top.
  // Returns "" or what went wrong, naming the file.
  static std::string write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
  // The PNG file's bytes for the same picture.
  static std::vector<std::uint8_t> encode(int width, int height, const std::vector<std::uint8_t>& rgba);
};

}  // namespace df
