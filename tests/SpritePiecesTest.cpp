/*
 * Checks how a picture is cut into rectangles to draw, using small pictures whose alpha comes from
 * a formula. Each case builds the pixels, constructs the pieces from them, and marks on a map
 * which piece owns each texel. A second pass over the picture then works out from the same formula
 * what each texel needs and compares that with its owner. Coverage and opacity are checked texel
 * by texel, while the saving is checked as a limit on the total area.
 */
#include "platform/sdl/SpritePieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;

// A picture whose alpha at each texel `alpha(x, y)` gives; the colour is the same everywhere.
Pixels picture(int width, int height, const std::function<std::uint32_t(int, int)>& alpha) {
  // Texels go in row by row, so (x, y) lies at y * width + x, the index the coverage map uses too.
  // Alpha is the lowest byte; the other three never change, so a picture is of one colour exactly
  // when its alpha is the same throughout.
  Pixels p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.push_back(0x8040c000u | (alpha(x, y) & 0xffu));
  return p;
}

struct Case {
  std::string name;
  int width, height;
  std::function<std::uint32_t(int, int)> alpha;
  bool wholeOpaque;
  // An upper limit, with slack for pieces larger than what shows: the opaque block fills 50 x 40
  // of 100 x 60 texels, a third, and may cost up to 0.75.
  double mostDrawnShare;  // of the picture's area
  bool someUnblended;
  bool oneColour;
};

// Drawing the pieces must give what drawing the whole picture gives: every texel that smoothing
// may read as not see-through is in a piece, and a piece drawn without blending reads only opaque
// texels. And the pieces are worth it: they leave out what is see-through.
TEST(SpritePieces, CoverWhatShowsAndLeaveOutWhatDoesNot) {
  const std::vector<Case> cases = {
      {"opaque", 160, 320, [](int, int) { return 255u; }, true, 1.0, true, true},
      {"see-through", 64, 64, [](int, int) { return 0u; }, false, 0.0, false, true},
      {"a few dots", 144, 256, [](int x, int y) { return x % 48 == 5 && y % 64 == 9 ? 90u : 0u; }, false, 0.2, false,
       false},
      {"opaque block on a clear ground", 100, 60, [](int x, int y) { return x >= 20 && x < 70 && y < 40 ? 255u : 0u; },
       false, 0.75, true, false},
      {"soft edge round an opaque middle", 37, 13,
       [](int x, int) { return x < 4 || x > 32    ? 0u
                               : x < 10 || x > 26 ? 128u
                                                  : 255u; }, false, 1.0, true, false},
      {"one texel", 1, 1, [](int, int) { return 255u; }, true, 1.0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels pixels = picture(c.width, c.height, c.alpha);
    df::SpritePieces pieces(c.width, c.height, pixels);
    EXPECT_EQ(pieces.wholeOpaque(), c.wholeOpaque);
    EXPECT_EQ(pieces.oneColour(), c.oneColour ? std::optional<std::uint32_t>(pixels[0]) : std::nullopt);

    // For each texel the index of the piece that covers it, or -1 for none.
    std::vector<int> coveredBy(pixels.size(), -1);
    long area = 0;
    bool someUnblended = false;
    for (std::size_t i = 0; i < pieces.pieces().size(); ++i) {
      const auto& p = pieces.pieces()[i];
      // Must hold before the loops below, which index the map with the piece's coordinates.
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.width > 0 && p.height > 0 && p.x + p.width <= c.width &&
                  p.y + p.height <= c.height);
      area += static_cast<long>(p.width) * p.height;
      someUnblended = someUnblended || p.opaque;
      for (int y = p.y; y < p.y + p.height; ++y)
        for (int x = p.x; x < p.x + p.width; ++x) {
          auto at = static_cast<std::size_t>(y * c.width + x);
          // Without overlaps the summed area is the number of texels drawn, and no half
          // see-through texel is blended twice.
          ASSERT_EQ(coveredBy[at], -1) << "pieces overlap at " << x << "," << y;
          coveredBy[at] = static_cast<int>(i);
        }
    }
    EXPECT_LE(static_cast<double>(area), c.mostDrawnShare * c.width * c.height);
    EXPECT_EQ(someUnblended, c.someUnblended);

    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // Smoothing may mix in neighbouring texels, so each texel is judged by the 3 x 3 block
        // around it, cut off at the picture's edges. In the opaque block's case, (19, 10) is clear
        // but touches (20, 10), so it must be covered; (20, 10) is opaque but touches a clear
        // texel, so its piece must be blended.
        bool seenNear = false, allOpaqueNear = true;
        for (int j = std::max(0, y - 1); j <= std::min(c.height - 1, y + 1); ++j)
          for (int i = std::max(0, x - 1); i <= std::min(c.width - 1, x + 1); ++i) {
            std::uint32_t a = c.alpha(i, j) & 0xffu;
            seenNear = seenNear || a != 0;
            allOpaqueNear = allOpaqueNear && a == 255;
          }
        int piece = coveredBy[static_cast<std::size_t>(y * c.width + x)];
        // This goes one way only: a piece may also cover texels with nothing near them, and only
        // the area limit above holds that down.
        if (seenNear) {
          ASSERT_NE(piece, -1) << "left out " << x << "," << y;
        }
        if (piece != -1 && pieces.pieces()[static_cast<std::size_t>(piece)].opaque) {
          ASSERT_TRUE(allOpaqueNear) << "drawn unblended at " << x << "," << y;
        }
      }
  }
}

// Fifteen texels cannot fill 4 x 4, so there is nothing to draw, and the picture does not count as
// opaque even though each texel given is.
TEST(SpritePieces, APictureOfTheWrongSizeHasNone) {
  df::SpritePieces pieces(4, 4, Pixels(15, 0xffffffffu));
  EXPECT_TRUE(pieces.pieces().empty());
  EXPECT_FALSE(pieces.wholeOpaque());
}

}  // namespace
