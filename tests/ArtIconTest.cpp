#include <gtest/gtest.h>

#include <cstdint>

#include "art/ArtIcon.h"

namespace {

struct Pixel {
  int r, g, b, a;
};

Pixel at(const df::Sprite& s, float u, float v) {
  int x = static_cast<int>(u * static_cast<float>(s.width)), y = static_cast<int>(v * static_cast<float>(s.height));
  std::uint32_t p = s.pixels[static_cast<std::size_t>(y * s.width + x)];
  return {static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
          static_cast<int>(p & 0xff)};
}

// The icon at the sizes the desktop asks for: the same picture, laid out the same way at each.
TEST(GameIcon, ShowsTheCreatureOnItsTileAtEverySize) {
  for (int size : {16, 22, 32, 48, 128, 512}) {
    SCOPED_TRACE(size);
    const df::Sprite icon = deepfall::gameIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    // The tile's corners are round, so the desktop shows through them; its sides are solid.
    EXPECT_EQ(at(icon, 0, 0).a, 0);
    EXPECT_EQ(at(icon, 0.999f, 0.999f).a, 0);
    EXPECT_EQ(at(icon, 0.5f, 0.12f).a, 255);
    // The pale belly in the middle of the picture, over the shaft's dark blue.
    Pixel belly = at(icon, 0.5f, 0.72f), shaft = at(icon, 0.1f, 0.5f);
    EXPECT_GT(belly.r + belly.g + belly.b, 3 * 190) << "no creature in the middle";
    EXPECT_LT(shaft.r + shaft.g + shaft.b, 3 * 110) << "no shaft behind the creature";
    EXPECT_GT(shaft.b, shaft.r);
    // From 48 pixels on, the eyes are sharp enough to be ink black at their middle.
    if (size >= 48) {
      Pixel eye = at(icon, 53.1f / 128, 64.3f / 128);
      EXPECT_LT(eye.r + eye.g + eye.b, 3 * 60) << "the left eye is missing or blurred";
    }
  }
}

}  // namespace
