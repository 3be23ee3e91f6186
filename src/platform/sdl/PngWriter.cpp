/*
 * Builds a whole PNG in memory, then puts it on disk with one write. The size check sits in write,
 * before encode reads the rows through raw pointers, so a direct caller of encode must pass a
 * buffer that matches the dimensions.
 */
#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace df {

namespace {

// Most significant byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and data but not the
  // length.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> PngWriter::encode(int width, int height, const std::vector<std::uint8_t>& rgba) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Every row starts with its filter byte; "none" keeps the writer simple and zlib does the rest.
  std::vector<std::uint8_t> raw;
  // One extra byte per row for the filter: a 2 × 2 picture has a stride of 8 and takes 18 bytes.
  raw.reserve((stride + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = rgba.data() + stride * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + stride);
  }
  // This is the worst-case size; compress2 replaces it with the length used, and the resize then
  // drops the unused tail.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
  packed.resize(packedSize);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, not interlaced
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

std::string PngWriter::write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The signs are tested first, since a negative int would turn into a huge size_t in the product.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return "screenshot \"" + path + "\": the picture is empty";
  std::vector<std::uint8_t> bytes = encode(width, height, rgba);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "screenshot \"" + path + "\": cannot open the file for writing: " + std::strerror(errno);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands on the left so that it runs even after a short write. It flushes buffered bytes,
  // so it can fail when fwrite succeeded.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return "screenshot \"" + path + "\": the file could not be written in full";
  return "";
}

}  // namespace df
