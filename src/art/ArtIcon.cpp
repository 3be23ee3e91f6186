#include "art/ArtIcon.h"

#include <algorithm>
#include <cmath>

#include "art/ArtCanvas.h"

namespace deepfall {

namespace {

using namespace art;

constexpr float kGrid = 128;  // the icon is laid out on 128 steps a side
// The creature's share of the tile: its arms and horns reach almost to the tile's edge.
constexpr float kCreature = 0.84f;

// Small icons are painted larger and shrunk, so that the eyes and the smile stay whole at 16 pixels.
int oversample(int size) { return std::clamp(256 / std::max(size, 1), 1, 4); }

void paintTile(Canvas& c, bool streaks) {
  auto tile = [](float x, float y) { return box(x, y, 64, 64, 60, 60, 24); };
  // The shaft at dusk: the menu's sky fading into the deep, lit from the creature's glow.
  const Rgba sky = rgb(52, 78, 120), deep = rgb(12, 10, 24), glow = rgb(120, 230, 255);
  c.inked(
      tile,
      [&](float x, float y, float) {
        Rgba dusk = mix(sky, deep, smooth(8, 124, y));
        return mix(dusk, glow, 0.35f * smooth(62, 0, circle(x, y, 64, 70, 0)));
      },
      3);
  // Air rushing up past the fall; too fine to read on the smallest icons.
  if (!streaks) return;
  for (float x : {18.0f, 29.0f, 99.0f, 110.0f}) {
    float top = x < 64 ? 16.0f + (x - 18) : 16.0f + (110 - x), bottom = top + 34;
    c.fill([=](float px, float py) { return segment(px, py, x, top, x, bottom, 1.6f); },
           [=](float, float py, float) { return alpha(kWhite, 0.75f * smooth(top, bottom, py)); }, x - 3, top - 3,
           x + 3, bottom + 3);
  }
}

}  // namespace

df::Sprite gameIcon(int size) {
  const int k = oversample(size);
  const int big = size * k;
  const float scale = static_cast<float>(big) / kGrid;
  Canvas c(static_cast<int>(kGrid), static_cast<int>(kGrid), scale);
  paintTile(c, size >= 32);
  // The creature in the middle of the tile, a little low: its horns need the room above.
  const df::Sprite creature = characterPortrait(scale * kCreature);
  const int left = (c.width() - creature.width) / 2;
  const int top = (c.height() - creature.height) / 2 + static_cast<int>(std::lround(scale * 2));
  for (int y = 0; y < creature.height; ++y)
    for (int x = 0; x < creature.width; ++x) {
      int cx = left + x, cy = top + y;
      if (cx < 0 || cy < 0 || cx >= c.width() || cy >= c.height()) continue;
      std::uint32_t p = creature.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(creature.width) +
                                        static_cast<std::size_t>(x)];
      auto channel = [p](int shift) { return static_cast<float>((p >> shift) & 0xff) / 255; };
      c.over(cx, cy, {channel(24), channel(16), channel(8), channel(0)});
    }
  // Each pixel of the icon is the average of its k x k painted ones, weighted by their alpha.
  df::Sprite icon;
  icon.name = "icon";
  icon.width = icon.height = size;
  icon.pixelsPerUnit = static_cast<float>(size);
  icon.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgba sum;
      for (int sy = 0; sy < k; ++sy)
        for (int sx = 0; sx < k; ++sx) {
          Rgba p = c.get(x * k + sx, y * k + sy);
          sum = {sum.r + p.r * p.a, sum.g + p.g * p.a, sum.b + p.b * p.a, sum.a + p.a};
        }
      Rgba mean =
          sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / static_cast<float>(k * k)} : kNone;
      icon.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
          pack(mean);
    }
  return icon;
}

}  // namespace deepfall
