// The places the creature falls through: the opening's sky, clouds and ground, the four biome
// walls (each repeats seamlessly top to bottom, as they scroll upward), and the speed lines.
// Backgrounds are painted in world units: 9 wide, 16 tall; the shaft runs from x -3 to 3.

#include <cmath>
#include <vector>

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using namespace art;

// A biome's few colours: the far wall in three tones, the near side walls in three, and an accent.
struct Palette {
  Rgba farDark, farMid, farLight;
  Rgba wallDark, wallMid, wallLight;
  Rgba accent;
};

constexpr int kBgW = 160, kBgH = 320;
constexpr float kBgUnitsW = 9, kBgUnitsH = 16;
constexpr int kPeriod = 8;  // noise cells along the picture's height, so that its ends meet

// Fractal noise that repeats over the picture's height: `y` in units of 0..16, `scale` whole
// repeats of the pattern along it.
float fbm(float x, float y, int seed, int octaves = 3, int scale = 1) {
  float sum = 0, amp = 0.5f, total = 0;
  for (int i = 0, f = scale; i < octaves; ++i, f *= 2) {
    float k = static_cast<float>(f * kPeriod) / kBgUnitsH;
    sum += amp * noise(x * k, y * k, f * kPeriod, seed + i);
    total += amp;
    amp *= 0.5f;
  }
  return sum / total;
}

// One value a pixel, row by row.
using Layer = std::vector<float>;

// A picture's pixels in world units: X of every column and Y of every row. Layers of noise over
// it are worked out a whole picture at a time (see noiseGrid), as every background pixel asks
// for several of them.
struct Grid {
  std::vector<float> X, Y;

  template <class ToX, class ToY>
  Grid(int w, int h, const ToX& toX, const ToY& toY) {
    for (int i = 0; i < w; ++i) X.push_back(toX(static_cast<float>(i) + 0.5f));
    for (int i = 0; i < h; ++i) Y.push_back(toY(static_cast<float>(i) + 0.5f));
  }
  std::size_t at(std::size_t col, std::size_t row) const { return row * X.size() + col; }

  // noise(X * ax + bx, Y * ay) at every pixel.
  Layer noise(float ax, float bx, float ay, int period, int seed) const {
    return noiseGrid(along(X, ax, bx), along(Y, ay, 0), period, seed);
  }
  // fbm(X * ax + bx, Y * ay) at every pixel, the same sum as fbm() makes.
  Layer fbm(float ax, float bx, float ay, int seed, int octaves, int scale = 1) const {
    Layer sum(X.size() * Y.size(), 0.0f);
    float amp = 0.5f, total = 0;
    const std::vector<float> xs = along(X, ax, bx), ys = along(Y, ay, 0);
    for (int i = 0, f = scale; i < octaves; ++i, f *= 2) {
      float k = static_cast<float>(f * kPeriod) / kBgUnitsH;
      Layer n = noiseGrid(along(xs, k, 0), along(ys, k, 0), f * kPeriod, seed + i);
      for (std::size_t p = 0; p < sum.size(); ++p) sum[p] += amp * n[p];
      total += amp;
      amp *= 0.5f;
    }
    for (float& v : sum) v /= total;
    return sum;
  }

 private:
  static std::vector<float> along(const std::vector<float>& v, float a, float b) {
    std::vector<float> out;
    out.reserve(v.size());
    for (float x : v) out.push_back(x * a + b);
    return out;
  }
};

// Three flat tones from a 0..1 value, with one-pixel soft steps between them.
inline Rgba bands(float v, Rgba dark, Rgba mid, Rgba light, float soft) {
  return mix(mix(dark, mid, smooth(0.42f - soft, 0.42f + soft, v)), light, smooth(0.62f - soft, 0.62f + soft, v));
}

// Where a background pixel lies: its column and row, its index in a Layer, and its place in units.
struct Spot {
  std::size_t col, row, i;
  float X, Y;
};

// The background's pixels, in units from the shaft's middle (X) and from the top (Y).
Grid backgroundGrid() {
  const float su = kBgUnitsW / kBgW, sv = kBgUnitsH / kBgH;
  return Grid(
      kBgW, kBgH, [=](float px) { return px * su - kBgUnitsW / 2; }, [=](float py) { return py * sv; });
}

// The rock walls of the shaft, at both sides; `extra(spot, colour, wall)` adds the biome's own details.
template <class Extra>
df::Sprite biome(const char* name, const Palette& p, int seed, const Grid& g, const Extra& extra) {
  Canvas c(kBgW, kBgH);
  const float soft = 0.012f;
  // Where the near walls begin, x from about 3 outward, wandering with the rock; one value a row.
  std::vector<float> edges;
  for (float Y : g.Y) edges.push_back(3.05f + 0.9f * (fbm(7.3f, Y, seed + 23, 3, 2) - 0.5f));
  // The far wall's big slabs, the cracks between them, and the near walls' tones.
  const Layer far = g.fbm(1, 0, 1, seed, 2), ridge = g.fbm(2, 7, 2, seed + 11, 1),
              tone = g.fbm(2, 3, 1, seed + 31, 1, 2);
  for (std::size_t row = 0; row < g.Y.size(); ++row)
    for (std::size_t col = 0; col < g.X.size(); ++col) {
      const Spot s{col, row, g.at(col, row), g.X[col], g.Y[row]};
      const float depth = std::abs(s.X) - edges[row];
      Rgba colour;
      if (depth < 0) {
        // The far wall, hidden behind the near ones: flat-shaded slabs, darker toward the shaft's
        // middle where light does not reach.
        colour = bands(far[s.i] + 0.12f * std::abs(s.X) / 4.5f, p.farDark, p.farMid, p.farLight, soft);
        colour = mix(colour, mix(p.farDark, kInk, 0.4f), smooth(0.03f, 0.015f, std::abs(ridge[s.i] - 0.5f)));
        colour = extra(s, colour, false);
        // Behind the play area the far wall is calmed: less contrast, a little darker, so that
        // the character and the hazards are the brightest things there.
        colour = mix(colour, mix(p.farMid, kInk, 0.25f), 0.35f * (1 - smooth(2.2f, 3.2f, std::abs(s.X))));
      }
      if (depth > -0.06f) {
        Rgba wall = bands(tone[s.i] + 0.25f * clamp01(depth / 0.6f), p.wallMid, p.wallLight,
                          mix(p.wallLight, kWhite, 0.15f), soft);
        // The wall's lip catches the light; deeper in it falls to shadow.
        wall = mix(wall, p.wallDark, smooth(0.25f, 0.9f, depth));
        wall = extra(s, wall, true);
        // The ink line of the lip.
        colour =
            depth < 0 ? mix(colour, kInk, smooth(-0.06f, -0.02f, depth)) : mix(kInk, wall, smooth(0.03f, 0.06f, depth));
      }
      c.set(static_cast<int>(col), static_cast<int>(row), colour);
    }
  return c.sprite(name, kBgW);
}

df::Sprite cave() {
  const Palette p{rgb(40, 44, 62),   rgb(56, 62, 84),    rgb(74, 82, 108),  rgb(44, 46, 60),
                  rgb(98, 104, 126), rgb(132, 138, 160), rgb(110, 230, 255)};
  const Grid g = backgroundGrid();
  // Faint glowing crystals speckle the rock.
  const Layer farSpecks = g.noise(3, 40, 3, 48, 97), wallSpecks = g.noise(3, 40, 3, 48, 91);
  return biome("caveBg", p, 3, g, [&](const Spot& s, Rgba c, bool wall) {
    float n = (wall ? wallSpecks : farSpecks)[s.i];
    return mix(c, p.accent, smooth(0.9f, 0.94f, n) * (wall ? 0.9f : 0.45f));
  });
}

df::Sprite dirt() {
  const Palette p{rgb(70, 44, 30),  rgb(92, 60, 38),   rgb(114, 78, 50),  rgb(58, 38, 26),
                  rgb(138, 96, 62), rgb(170, 126, 84), rgb(200, 170, 120)};
  const Grid g = backgroundGrid();
  // Layers of earth, and pebbles in them. The layers are sin(pi (Y + wave(X))), split into a part
  // of each row and a part of each column.
  std::vector<float> sinRow, cosRow, sinCol, cosCol;
  for (float Y : g.Y) {
    sinRow.push_back(std::sin(Y * kPi));
    cosRow.push_back(std::cos(Y * kPi));
  }
  for (float X : g.X) {
    float wave = 0.3f * std::sin(X * 1.3f);
    sinCol.push_back(std::sin(wave * kPi));
    cosCol.push_back(std::cos(wave * kPi));
  }
  const Layer farPebbles = g.noise(4, 5, 4, 64, 17), wallPebbles = g.noise(4, 5, 4, 64, 13);
  return biome("dirtBg", p, 5, g, [&](const Spot& s, Rgba c, bool wall) {
    float layer = sinRow[s.row] * cosCol[s.col] + cosRow[s.row] * sinCol[s.col];
    c = mix(c, mix(c, kInk, 0.25f), smooth(0.86f, 0.9f, layer));
    float peb = (wall ? wallPebbles : farPebbles)[s.i];
    c = mix(c, p.accent, smooth(0.88f, 0.9f, peb) * (wall ? 0.9f : 0.5f));
    return c;
  });
}

df::Sprite lava() {
  const Palette p{rgb(44, 24, 24), rgb(60, 32, 28),  rgb(80, 42, 32),  rgb(34, 22, 24),
                  rgb(84, 56, 52), rgb(112, 76, 66), rgb(255, 150, 40)};
  const Grid g = backgroundGrid();
  // Molten seams glow between the cooled rock.
  const Layer seams = g.fbm(1, 19, 1, 61, 2);
  return biome("lavaBg", p, 7, g, [&](const Spot& s, Rgba c, bool wall) {
    float seam = std::abs(seams[s.i] - 0.5f);
    Rgba hot = wall ? mix(p.accent, rgb(255, 230, 120), smooth(0.02f, 0.0f, seam)) : mix(p.accent, p.farMid, 0.25f);
    // Dim in the far wall, behind the play: a glow under the crust, never the brightest thing.
    float glow = smooth(0.06f, 0.01f, seam) * (wall ? 0.55f : 0.42f);
    return mix(c, hot, glow);
  });
}

df::Sprite hell() {
  const Palette p{rgb(42, 10, 20),  rgb(62, 16, 28),  rgb(84, 24, 36), rgb(30, 8, 16),
                  rgb(112, 36, 44), rgb(150, 56, 60), rgb(255, 80, 60)};
  const Grid g = backgroundGrid();
  // Embers in the far wall, bone ribs in the near ones.
  const Layer embers = g.noise(5, 70, 5, 80, 71);
  return biome("hellBg", p, 9, g, [&](const Spot& s, Rgba c, bool wall) {
    if (wall) {
      float rib = std::abs(std::fmod(s.Y + 16, 1.6f) - 0.8f) - 0.1f - 0.06f * std::sin(s.X * 6);
      return mix(c, rgb(226, 206, 180), smooth(0.02f, -0.02f, rib) * smooth(3.2f, 3.6f, std::abs(s.X)));
    }
    return mix(c, p.accent, smooth(0.93f, 0.96f, embers[s.i]));
  });
}

df::Sprite sky() {
  Canvas c(64, 128);
  c.paintAll([](float, float y) {
    float t = y / 128;
    return mix(mix(rgb(64, 130, 222), rgb(120, 186, 240), smooth(0, 0.6f, t)), rgb(200, 232, 250), smooth(0.6f, 1, t));
  });
  return c.sprite("skyBg", 64);
}

// A band of fluffy clouds; painted in world units (12 by 3) since the picture is stretched there.
df::Sprite clouds() {
  Canvas c(256, 128);
  const float su = 12.0f / 256, sv = 3.0f / 128;
  struct Puff {
    float x, y, r;
  };
  const Puff puffs[] = {{-4.9f, 0.2f, 0.75f},   {-3.9f, -0.25f, 0.95f}, {-2.8f, 0.25f, 0.7f}, {-1.4f, 0.15f, 0.8f},
                        {-0.3f, -0.35f, 1.05f}, {0.9f, 0.2f, 0.75f},    {2.2f, -0.1f, 0.9f},  {3.4f, 0.3f, 0.7f},
                        {4.6f, -0.15f, 0.85f},  {5.4f, 0.35f, 0.55f}};
  auto shape = [&](float px, float py) {
    float X = px * su - 6, Y = py * sv - 1.5f, d = 1e9f;
    for (const Puff& p : puffs) {
      // A puff farther off than the blend reaches leaves the distance as it is.
      if (std::abs(X - p.x) - p.r - d >= 0.25f) continue;
      d = blend(d, mag(X - p.x, Y - p.y) - p.r, 0.25f);
    }
    return std::max(d, Y - 0.7f) / su;  // flat bottoms; pixels along x
  };
  const Rgba line = rgb(120, 150, 200);
  // Nothing lies below the flat bottoms, 2.2 units down.
  c.fill(
      shape,
      [&](float x, float y, float d) {
        Rgba body = toon(shape, x, y, kWhite, rgb(196, 214, 240), kWhite, 10);
        // The flat bottoms melt into the sky: an outline there would draw a line across it.
        const float bottom = 0.7f / sv + 1.5f / sv - y;
        if (bottom < 0.35f / sv) return alpha(body, smooth(0, 0.35f / sv, bottom));
        return d > -3 ? mix(body, line, 0.5f + (d + 3) * 0.5f) : body;
      },
      0, 0, c.w(), 2.2f / sv + 2);
  return c.sprite("clouds", 128);
}

// The ground of the opening: 9 by 3 units, grass over soil; it scrolls sideways, so it repeats along x.
df::Sprite ground() {
  Canvas c(432, 144);
  const float ppu = 48;
  const Grid g(
      c.width(), c.height(), [=](float px) { return px / ppu; }, [=](float py) { return py / ppu; });  // Y from the top
  // The grass's edges wave along x: one value a column.
  std::vector<float> grassTops, grassBottoms;
  for (float X : g.X) {
    float tufts = 0.14f + 0.06f * std::sin(X * 2 * kPi / 9 * 7) + 0.05f * std::sin(X * 2 * kPi / 9 * 19 + 1);
    grassTops.push_back(tufts - 0.02f);
    grassBottoms.push_back(0.42f + 0.06f * std::sin(X * 2 * kPi / 9 * 5 + 2));
  }
  const Layer soil = g.noise(3, 0, 3, 27, 5), stones = g.noise(5, 9, 5, 45, 8);
  for (std::size_t row = 0; row < g.Y.size(); ++row)
    for (std::size_t col = 0; col < g.X.size(); ++col) {
      const float Y = g.Y[row], grassTop = grassTops[col], grassBottom = grassBottoms[col];
      if (Y < grassTop) continue;
      const std::size_t i = g.at(col, row);
      Rgba colour;
      if (Y < grassBottom) {
        colour = mix(rgb(130, 200, 90), rgb(86, 160, 70), smooth(grassTop + 0.1f, grassBottom - 0.05f, Y));
      } else {
        colour = bands(soil[i] + 0.2f * (Y / 3), rgb(120, 80, 50), rgb(104, 68, 42), rgb(84, 54, 34), 0.02f);
        colour = mix(colour, rgb(150, 130, 110), smooth(0.86f, 0.88f, stones[i]));
        colour = mix(colour, rgb(60, 40, 28), smooth(0.06f, 0, Y - grassBottom));
      }
      // Ink along the grass's edge, smoothed over a pixel.
      float edge = (Y - grassTop) * ppu;
      colour = mix(kInk, colour, smooth(2.5f, 3.5f, edge));
      c.set(static_cast<int>(col), static_cast<int>(row), alpha(colour, clamp01(edge + 0.5f)));
    }
  return c.sprite("ground", ppu);
}

// The deep earth under the landed ground strip, 9 by 12 units: the strip's lower soil going on,
// stones and all, so that no flat block shows under the grass.
df::Sprite earth() {
  Canvas c(216, 288);
  const float ppu = 24;
  const Grid g(
      c.width(), c.height(), [=](float px) { return px / ppu; }, [=](float py) { return py / ppu; });
  const Layer soil = g.noise(3, 0, 3, 27, 6), stones = g.noise(5, 9, 5, 45, 9);
  for (std::size_t row = 0; row < g.Y.size(); ++row)
    for (std::size_t col = 0; col < g.X.size(); ++col) {
      const std::size_t i = g.at(col, row);
      Rgba colour = bands(soil[i] + 0.2f, rgb(120, 80, 50), rgb(104, 68, 42), rgb(84, 54, 34), 0.02f);
      colour = mix(colour, rgb(150, 130, 110), smooth(0.86f, 0.88f, stones[i]));
      // Darker with depth.
      colour = mix(colour, rgb(48, 32, 22), 0.5f * smooth(0, 12, g.Y[row]));
      c.set(static_cast<int>(col), static_cast<int>(row), colour);
    }
  return c.sprite("earth", ppu);
}

// Streaks rushing up past the creature, thinning toward the ends; `count` lines over a picture
// of w by h pixels, kept out of a clear middle column `clear` pixels wide.
// `tiles`: the picture repeats along its height (it scrolls), so streaks wrap across its edges;
// otherwise they fade out toward its top and bottom, which are seen.
df::Sprite streaks(const char* name, int w, int h, float ppu, int count, float clear, float strength, int seed,
                   bool tiles) {
  Canvas c(w, h);
  for (int i = 0; i < count; ++i) {
    float x = hash(i, 1, seed) * c.w(), y = hash(i, 2, seed) * c.h(),
          len = (0.2f + 0.5f * hash(i, 3, seed)) * c.h() * 0.5f;
    if (std::abs(x - c.w() / 2) < clear / 2)
      x = c.w() / 2 + (x < c.w() / 2 ? -1.0f : 1.0f) * (clear / 2 + hash(i, 4, seed) * c.w() * 0.15f);
    float width = 0.8f + 1.2f * hash(i, 5, seed), a = strength * (0.5f + 0.5f * hash(i, 6, seed));
    // Drawn three times a picture height apart, so that a streak across the top or bottom edge wraps.
    for (float shift : {-c.h(), 0.0f, c.h()}) {
      if (!tiles && shift != 0) continue;
      float y0 = y - len / 2 + shift, y1 = y + len / 2 + shift;
      if (y1 < 0 || y0 > c.h()) continue;
      const float height = c.h();
      c.fill([=](float px, float py) { return segment(px, py, x, y0, x, y1, width); },
             [=](float, float py, float) {
               float along = std::sin(kPi * clamp01((py - y0) / (y1 - y0)));
               float edges = tiles ? 1 : std::sin(kPi * clamp01(py / height));
               return alpha(kWhite, a * along * edges);
             },
             x - 4, y0, x + 4, y1);
    }
  }
  return c.sprite(name, ppu);
}

df::Sprite solid(const char* name, Rgba colour) {
  Canvas c(4, 8);
  c.paintAll([&](float, float) { return colour; });
  return c.sprite(name, 4);
}

}  // namespace

void registerScenerySprites(df::Resources& res) {
  res.addSprite([=] { return sky(); });
  res.addSprite([=] { return clouds(); });
  res.addSprite([=] { return ground(); });
  res.addSprite([=] { return earth(); });
  res.addSprite([=] { return cave(); });
  res.addSprite([=] { return dirt(); });
  res.addSprite([=] { return lava(); });
  res.addSprite([=] { return hell(); });
  res.addSprite([=] { return solid("black", rgb(0, 0, 0)); });
  // Around the creature (3 by 6 units once scaled), clear where it falls.
  res.addSprite([=] { return streaks("fallLines", 64, 128, 64, 14, 26, 0.55f, 3, false); });
  // Over the whole view, 9 by 16 units, scrolling.
  res.addSprite([=] { return streaks("speedStreaks", 144, 256, 16, 16, 0, 0.13f, 7, true); });
}

}  // namespace deepfall
