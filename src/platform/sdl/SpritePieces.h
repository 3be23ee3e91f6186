#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace df {

// A sprite's picture cut into the rectangles worth drawing. A software renderer spends its time on
// every pixel it covers, see-through or not, so the wholly see-through parts are left out, and the
// wholly opaque parts are told apart because they need no blending. A part counts as see-through
// (or opaque) only when every pixel that smoothing may read for it is: its own pixels and a margin
// of one pixel round them. So drawing the pieces gives the very picture that drawing it whole does.
class SpritePieces {
 public:
  struct Piece {
    int x = 0, y = 0, width = 0, height = 0;  // texels from the top-left corner
    bool opaque = false;
    friend bool operator==(const Piece&, const Piece&) = default;
  };

  SpritePieces() = default;
  // `pixels` are 0xRRGGBBAA words, row by row from the top; a picture whose size does not match
  // them has no pieces.
  SpritePieces(int width, int height, const std::vector<std::uint32_t>& pixels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
      return;
    if (std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels[0]; }))
      oneColour_ = pixels[0];
    // Cells of at least 8 texels, at most about 32 of them along the longer side.
    const int cell = std::max(kSmallestCell, (std::max(width, height) + kMostCells - 1) / kMostCells);
    const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
    std::vector<Kind> kinds;
    kinds.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column)
        kinds.push_back(kindOf(pixels, width, height, column * cell, row * cell, cell));
    auto kindAt = [&](int column, int row) {
      return kinds[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(column)];
    };

    struct Run {
      int from, to;  // cell columns, `to` excluded
      bool opaque;
      int top;  // the cell row it started at
    };
    std::vector<Run> open, next;
    auto close = [&](const Run& r, int bottomRow) {
      int x = r.from * cell, y = r.top * cell;
      pieces_.push_back({x, y, std::min(r.to * cell, width) - x, std::min(bottomRow * cell, height) - y, r.opaque});
    };
    for (int row = 0; row < rows; ++row) {
      next.clear();
      int column = 0;
      while (column < columns) {
        Kind kind = kindAt(column, row);
        int end = column + 1;
        while (end < columns && kindAt(end, row) == kind) ++end;
        if (kind != Kind::SeeThrough) {
          Run run{column, end, kind == Kind::Opaque, row};
          // The same run in the row above grows down instead.
          auto above = std::find_if(open.begin(), open.end(), [&](const Run& r) {
            return r.from == run.from && r.to == run.to && r.opaque == run.opaque;
          });
          if (above != open.end()) {
            run.top = above->top;
            open.erase(above);
          }
          next.push_back(run);
        }
        column = end;
      }
      for (const Run& r : open) close(r, row);
      open.swap(next);
    }
    for (const Run& r : open) close(r, rows);
    std::sort(pieces_.begin(), pieces_.end(),
              [](const Piece& a, const Piece& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    wholeOpaque_ = pieces_.size() == 1 && pieces_[0].opaque && pieces_[0].width == width && pieces_[0].height == height;
  }

  const std::vector<Piece>& pieces() const { return pieces_; }
  // One opaque piece that is the whole picture.
  bool wholeOpaque() const { return wholeOpaque_; }
  // The colour of every texel, when they are all the same (a flash, a fade to black).
  std::optional<std::uint32_t> oneColour() const { return oneColour_; }

 private:
  static constexpr int kSmallestCell = 8, kMostCells = 32;
  enum class Kind { SeeThrough, Mixed, Opaque };

  // What smoothing reads for the cell at (x, y): the cell and a one-texel margin, inside the picture.
  static Kind kindOf(const std::vector<std::uint32_t>& pixels, int width, int height, int x, int y, int cell) {
    int x0 = std::max(0, x - 1), y0 = std::max(0, y - 1);
    int x1 = std::min(width, x + cell + 1), y1 = std::min(height, y + cell + 1);
    bool anySeen = false, allOpaque = true;
    for (int j = y0; j < y1; ++j)
      for (int i = x0; i < x1; ++i) {
        std::uint32_t alpha =
            pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] & 0xffu;
        anySeen = anySeen || alpha != 0;
        allOpaque = allOpaque && alpha == 0xffu;
      }
    return allOpaque ? Kind::Opaque : anySeen ? Kind::Mixed : Kind::SeeThrough;
  }

  std::vector<Piece> pieces_;
  bool wholeOpaque_ = false;
  std::optional<std::uint32_t> oneColour_;
};

}  // namespace df
