/*
 * Walks a PNG's chunks, checks their checksums, inflates the joined image data with zlib and
 * undoes the row filters, leaving plain RGBA bytes. Trust the picture only when readPng returns
 * "", since a later failure can leave width and height already set.
 */
#pragma once

// Pictures the window wrote, read back for the tests that look at them.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace deepfall::pngtest {

// An 8-bit RGBA picture read back from a PNG file.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Gives 0xRRGGBB without alpha; x and y must lie inside the picture. At width 10, pixel (1, 2)
  // starts at byte 84.
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p =
        &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

// Reads an 8-bit RGBA, non-interlaced PNG; returns "" or what is wrong with it.
inline std::string readPng(const std::string& bytes, Picture& out) {
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8 | static_cast<std::uint8_t>(bytes[at + 3]);
  };
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "no PNG signature";
  std::string packed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    std::uint32_t length = u32(at);
    std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return "chunk " + type + " runs past the end";
    // The checksum covers the type and the data but not the length field.
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
    if (crc != u32(at + 8 + length)) return "bad checksum in chunk " + type;
    if (type == "IHDR") {
      out.width = static_cast<int>(u32(at + 8));
      out.height = static_cast<int>(u32(at + 12));
      // The explicit 5 keeps the zero bytes, which would otherwise end the literal early.
      if (bytes.substr(at + 16, 5) != std::string("\x08\x06\x00\x00\x00", 5)) return "not 8-bit RGBA";
    } else if (type == "IDAT") {
      // One zlib stream may be split over several chunks, so it is joined before inflating.
      packed += bytes.substr(at + 8, length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
  // Each row carries a filter byte in front: 2x3 pixels need (8 + 1) * 3 = 27 bytes.
  std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(out.height));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      size != raw.size())
    return "the picture data does not inflate to " + std::to_string(out.width) + "x" + std::to_string(out.height);
  out.rgba.assign(stride * static_cast<std::size_t>(out.height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(out.height); ++y) {
    std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &out.rgba[y * stride];
    const std::uint8_t* up = y > 0 ? &out.rgba[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // Left, above and above-left bytes of the same channel, already decoded; outside the picture
      // they count as 0.
      int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      // The last entry picks the neighbour nearest to p, ties going to a, then b: 10, 20, 12 give
      // p = 18, so b.
      int predictor[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : (pb <= pc ? b : c)};
      if (filter > 4) return "unknown row filter " + std::to_string(filter);
      // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
      row[i] = static_cast<std::uint8_t>(in[i] + predictor[filter]);
    }
  }
  return "";
}

}  // namespace deepfall::pngtest
