// What comes up the shaft: rocks (whole, cracked, dressed for each biome, bursting), the spike
// walls and side spikes, the pursuer's boulder, the orbs, hearts and the best-score flag.

#include <array>
#include <cmath>

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using namespace art;

const Rgba kStone = rgb(150, 138, 128), kStoneShadow = rgb(98, 86, 92), kStoneLight = rgb(204, 194, 180);
// Hazards wear a pale rim inside their ink: the rim parts them from the darkest wall, the ink from
// the lightest, whatever the biome.
const Rgba kRim = rgb(255, 240, 214);
inline Rgba rimmed(Rgba colour, float d, float ink, float width, float strength = 0.55f) {
  return mix(colour, kRim, strength * smooth(-ink - width, -ink - width * 0.4f, d));
}

// A lumpy boulder filling most of a square picture of side `size`; its outline by angle is
// looked up, as every pixel of a rock asks for it several times.
auto boulder(float size, float lump, int seed) {
  constexpr int kSteps = 256;
  std::array<float, kSteps + 1> radius{};
  for (int i = 0; i <= kSteps; ++i) {
    float a = -kPi + 2 * kPi * static_cast<float>(i) / kSteps, s = static_cast<float>(seed);
    radius[static_cast<std::size_t>(i)] =
        size * (0.455f + lump * (0.03f * std::sin(3 * a + s) + 0.02f * std::sin(5 * a + 2 * s) +
                                 0.012f * std::sin(9 * a + 3 * s)));
  }
  return [=](float x, float y) {
    float c = size / 2, t = (angle(y - c, x - c) + kPi) / (2 * kPi) * kSteps;
    auto i = static_cast<std::size_t>(std::clamp(t, 0.0f, static_cast<float>(kSteps - 1)));
    float f = t - static_cast<float>(i);
    return mag(x - c, y - c) - (radius[i] + (radius[i + 1] - radius[i]) * f);
  };
}

void rockBody(Canvas& c, Rgba base, Rgba shadow, Rgba light) {
  auto shape = boulder(c.w(), 1, 1);
  c.inked(
      shape, [&](float x, float y, float d) { return rimmed(toon(shape, x, y, base, shadow, light, 12), d, 5, 5); }, 5);
  // Pits and a gloss: a rock, not a ball.
  const float pits[][3] = {{0.36f, 0.62f, 0.06f}, {0.64f, 0.42f, 0.05f}, {0.6f, 0.7f, 0.04f}};
  for (const auto& p : pits) {
    float px = p[0] * c.w(), py = p[1] * c.h(), r = p[2] * c.w();
    c.fill([=](float x, float y) { return circle(x, y, px, py, r); },
           [=](float, float y, float) { return y < py ? alpha(shadow, 0.9f) : alpha(mix(shadow, kInk, 0.3f), 0.9f); },
           px - r - 2, py - r - 2, px + r + 2, py + r + 2);
  }
  const float gx = c.w() * 0.34f, gy = c.h() * 0.3f, grx = c.w() * 0.09f, gry = c.h() * 0.05f;
  c.fill([&](float x, float y) { return ellipse(x, y, gx, gy, grx, gry); },
         [](float, float, float) { return alpha(kWhite, 0.45f); }, gx - grx - 4, gy - gry - 4, gx + grx + 4,
         gy + gry + 4);
}

df::Sprite rock(bool cracked) {
  Canvas c(128, 128);
  rockBody(c, cracked ? rgb(168, 150, 132) : kStone, kStoneShadow, kStoneLight);
  if (cracked) {
    // A zigzag crack across the face, lit on its lower lip: this one breaks.
    const float pts[][2] = {{20, 44}, {46, 58}, {56, 44}, {74, 66}, {90, 58}, {108, 78}};
    for (int i = 0; i + 1 < 6; ++i) {
      const float ax = pts[i][0], ay = pts[i][1], bx = pts[i + 1][0], by = pts[i + 1][1];
      auto seg = [=](float x, float y) { return segment(x, y, ax, ay, bx, by, 3); };
      const float x0 = std::min(ax, bx) - 5, x1 = std::max(ax, bx) + 5;
      const float y0 = std::min(ay, by) - 5, y1 = std::max(ay, by) + 5;
      c.fill([&](float x, float y) { return seg(x, y - 3); },
             [](float, float, float) { return alpha(kStoneLight, 0.9f); }, x0, y0 + 3, x1, y1 + 3);
      c.fill(
          seg, [](float, float, float) { return kInk; }, x0, y0, x1, y1);
    }
    auto branch = [](float x, float y) {
      return std::min(segment(x, y, 56, 44, 60, 24, 2.2f), segment(x, y, 74, 66, 70, 92, 2.2f));
    };
    c.fill(
        branch, [](float, float, float) { return kInk; }, 52, 20, 78, 96);
  }
  return c.sprite(cracked ? "rockCrack" : "rock", 128);
}

// Biome dressings, drawn over either rock picture.
df::Sprite plainLook() {
  Canvas c(128, 128);
  // A few pebbles of lighter stone stuck to its flank.
  const float pebbles[][3] = {{30, 80, 6}, {40, 92, 4.5f}, {96, 40, 5}};
  for (const auto& p : pebbles) {
    auto s = [=](float x, float y) { return circle(x, y, p[0], p[1], p[2]); };
    c.inked(
        s, [&](float x, float y, float) { return toon(s, x, y, kStoneLight, kStone, kWhite, 2); }, 1.8f,
        p[0] - p[2] - 2, p[1] - p[2] - 2, p[0] + p[2] + 2, p[1] + p[2] + 2);
  }
  return c.sprite("rockPlainLook", 128);
}

df::Sprite caveLook() {
  Canvas c(128, 128);
  // Glowing cave crystals growing from its top.
  const Rgba glow = rgb(110, 240, 255), crystal = rgb(90, 200, 235), deep = rgb(40, 110, 170);
  c.fill([](float x, float y) { return circle(x, y, 70, 26, 10); },
         [&](float x, float y, float) { return alpha(glow, 0.35f * smooth(30, 0, mag(x - 70, y - 26))); }, 30, 0, 110,
         60);
  const float shards[][4] = {{58, 30, 50, 6}, {72, 28, 76, 0}, {84, 34, 96, 14}};
  for (const auto& s : shards) {
    auto shape = [=](float x, float y) { return triangle(x, y, s[0] - 7, s[1] + 6, s[0] + 7, s[1] + 6, s[2], s[3]); };
    c.inked(
        shape, [&](float x, float y, float) { return toon(shape, x, y, crystal, deep, kWhite, 3); }, 2.2f, 30, 0, 110,
        50);
  }
  // Moss on the shadowed underside.
  c.fill([](float x, float y) { return std::max(circle(x, y, 64, 64, 57), 92 - y) - 0.5f; },
         [](float x, float, float) { return alpha(rgb(90, 150, 90), 0.75f * (0.6f + 0.4f * std::sin(x * 0.4f))); }, 0,
         90, c.w(), c.h());
  return c.sprite("rockCaveLook", 128);
}

df::Sprite earthLook() {
  Canvas c(128, 128);
  // Molten veins: the deep earth is hot.
  const Rgba hot = rgb(255, 170, 60), core = rgb(255, 240, 150);
  const float veins[][4] = {{30, 70, 52, 80}, {52, 80, 62, 98}, {52, 80, 78, 76}, {78, 76, 98, 88}, {78, 76, 84, 60}};
  for (const auto& v : veins) {
    const float x0 = std::min(v[0], v[2]) - 8, y0 = std::min(v[1], v[3]) - 8;
    const float x1 = std::max(v[0], v[2]) + 8, y1 = std::max(v[1], v[3]) + 8;
    c.fill([=](float x, float y) { return segment(x, y, v[0], v[1], v[2], v[3], 6); },
           [&](float, float, float d) { return alpha(hot, 0.35f * clamp01(-d / 6 + 0.2f)); }, x0, y0, x1, y1);
    c.fill([=](float x, float y) { return segment(x, y, v[0], v[1], v[2], v[3], 2.4f); },
           [&](float, float, float d) { return mix(hot, core, -d / 2.4f); }, x0, y0, x1, y1);
  }
  return c.sprite("rockEarthLook", 128);
}

df::Sprite hellLook() {
  Canvas c(128, 128);
  // Thorns of bone around its rim and a burning sigil.
  for (int i = 0; i < 7; ++i) {
    float a = -kPi * 0.95f + static_cast<float>(i) * kPi * 0.31f;
    float ca = std::cos(a), sa = std::sin(a);
    const float ax = 64 + ca * 52 - sa * 8, ay = 64 + sa * 52 + ca * 8, bx = 64 + ca * 52 + sa * 8,
                by = 64 + sa * 52 - ca * 8, tx = 64 + ca * 70, ty = 64 + sa * 70;
    auto thorn = [=](float x, float y) { return triangle(x, y, ax, ay, bx, by, tx, ty); };
    c.inked(
        thorn,
        [&](float x, float y, float) { return toon(thorn, x, y, rgb(236, 220, 196), rgb(170, 140, 120), kWhite, 3); },
        2.2f, std::min({ax, bx, tx}) - 2, std::min({ay, by, ty}) - 2, std::max({ax, bx, tx}) + 2,
        std::max({ay, by, ty}) + 2);
  }
  auto sigil = [](float x, float y) { return std::abs(circle(x, y, 64, 68, 18)) - 2.5f; };
  c.fill([](float x, float y) { return circle(x, y, 64, 68, 26); },
         [](float x, float y, float) { return alpha(rgb(255, 60, 40), 0.3f * smooth(28, 8, mag(x - 64, y - 68))); }, 36,
         40, 92, 96);
  c.fill(
      sigil, [](float, float, float) { return rgb(255, 90, 60); }, 42, 46, 86, 90);
  c.fill([](float x, float y) { return triangle(x, y, 64, 52, 78, 76, 50, 76) + 0; },
         [](float, float, float d) { return alpha(rgb(255, 120, 70), d > -2.5f ? 1.0f : 0.0f); }, 48, 50, 80, 78);
  return c.sprite("rockHellLook", 128);
}

// A smash: a burst of light and stone chips flying apart (the picture grows and fades).
df::Sprite debris() {
  Canvas c(128, 128);
  auto star = [](float x, float y) {
    float a = std::atan2(y - 64, x - 64);
    return mag(x - 64, y - 64) - (30 + 10 * std::cos(8 * a));
  };
  c.fill(
      star,
      [](float x, float y, float) {
        float k = mag(x - 64, y - 64) / 40;
        return alpha(mix(rgb(255, 250, 210), rgb(255, 170, 70), k), 0.85f);
      },
      22, 22, 106, 106);
  const float chips[][4] = {{18, 22, 9, 0}, {104, 26, 8, 1}, {14, 96, 7, 2}, {108, 100, 9, 3},
                            {64, 10, 6, 4}, {64, 118, 6, 5}, {8, 60, 5, 6},  {120, 62, 6, 7}};
  for (const auto& ch : chips) {
    float cx = ch[0], cy = ch[1], r = ch[2], s = ch[3];
    auto shape = [=](float x, float y) {
      return triangle(x, y, cx - r, cy + r * 0.7f, cx + r, cy + r * 0.2f * std::cos(s), cx + r * 0.2f * std::sin(s),
                      cy - r);
    };
    c.inked(
        shape, [&](float x, float y, float) { return toon(shape, x, y, kStone, kStoneShadow, kStoneLight, 3); }, 2,
        cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2);
  }
  return c.sprite("rockDebris", 128);
}

// The pursuer's boulder: darker and heavier than any rock, with glowing fissures; it spins.
df::Sprite pursuerRock() {
  Canvas c(192, 192);
  auto shape = boulder(192, 0.8f, 4);
  c.inked(
      shape,
      [&](float x, float y, float d) {
        return rimmed(toon(shape, x, y, rgb(92, 78, 86), rgb(54, 44, 58), rgb(140, 124, 128), 18), d, 7, 7, 0.45f);
      },
      7);
  const float fissures[][4] = {{40, 70, 86, 92}, {86, 92, 96, 140}, {86, 92, 140, 70}, {140, 70, 156, 108}};
  for (const auto& f : fissures) {
    const float x0 = std::min(f[0], f[2]) - 10, y0 = std::min(f[1], f[3]) - 10;
    const float x1 = std::max(f[0], f[2]) + 10, y1 = std::max(f[1], f[3]) + 10;
    c.fill([=](float x, float y) { return segment(x, y, f[0], f[1], f[2], f[3], 8); },
           [](float, float, float d) { return alpha(rgb(255, 90, 40), 0.3f * clamp01(-d / 8)); }, x0, y0, x1, y1);
    c.fill([=](float x, float y) { return segment(x, y, f[0], f[1], f[2], f[3], 3); },
           [](float, float, float d) { return mix(rgb(255, 120, 50), rgb(255, 230, 140), -d / 3); }, x0, y0, x1, y1);
  }
  return c.sprite("pursuerRock", 192);
}

// The rubble the pursuer drives down the shaft, as wide and as deep as its lethal contact
// (kPursuerLethalSize): its points reach the contact's lower edge, and the notches between them sit
// less than 0.12 above it, so that nothing kills where nothing is drawn. The edge that kills glows.
df::Sprite pursuerCrust() {
  constexpr int kPixelsPerUnit = 60;
  constexpr float w = 7 * kPixelsPerUnit, h = 2.6f * kPixelsPerUnit;
  constexpr float kTooth = 30, kNotch = 7;
  Canvas c(static_cast<int>(w), static_cast<int>(h));
  auto bottom = [=](float x) {
    const float f = x / kTooth - std::floor(x / kTooth);
    return h - 0.5f - kNotch * std::abs(f - 0.5f) * 2;
  };
  auto top = [](float x) { return 16 + 8 * std::sin(x * 0.05f) + 5 * std::sin(x * 0.13f + 1); };
  auto shape = [=](float x, float y) { return std::max(top(x) - y, y - bottom(x)); };
  c.inked(
      shape,
      [&](float x, float y, float d) {
        Rgba stone = toon(shape, x, y, rgb(92, 78, 86), rgb(54, 44, 58), rgb(140, 124, 128), 10);
        stone = mix(stone, rgb(40, 32, 46), 0.35f * noise(x / 26, y / 26, 1 << 16, 7));
        // The lower edge's glow, bright at the points.
        const float toEdge = bottom(x) - y;
        stone = mix(stone, rgb(255, 120, 50), 0.8f * smooth(16, 2, toEdge));
        return rimmed(stone, d, 3, 5, 0.3f);
      },
      3);
  return c.sprite("pursuerCrust", kPixelsPerUnit);
}

// An orb: a little glowing soul in a glass bead.
df::Sprite orb() {
  Canvas c(96, 96);
  const Rgba glow = rgb(120, 230, 255);
  c.fill([](float x, float y) { return circle(x, y, 48, 48, 47); },
         [&](float x, float y, float) { return alpha(glow, 0.5f * std::pow(smooth(47, 28, mag(x - 48, y - 48)), 2)); });
  auto bead = [](float x, float y) { return circle(x, y, 48, 48, 28); };
  c.inked(
      bead,
      [&](float x, float y, float) {
        return toon(bead, x, y, rgb(80, 200, 250), rgb(40, 120, 210), rgb(200, 250, 255), 8);
      },
      3.5f, 18, 18, 78, 78);
  c.fill([](float x, float y) { return circle(x, y, 48, 50, 12); },
         [](float x, float y, float) { return mix(kWhite, rgb(170, 245, 255), mag(x - 48, y - 50) / 12); }, 34, 36, 62,
         64);
  c.fill([](float x, float y) { return ellipse(x, y, 38, 36, 7, 4.5f); },
         [](float, float, float) { return alpha(kWhite, 0.9f); }, 28, 28, 48, 44);
  return c.sprite("orb", 96);
}

df::Sprite heart() {
  Canvas c(128, 128);
  auto shape = [](float x, float y) {
    float lobes = std::min(circle(x, y, 44, 48, 26), circle(x, y, 84, 48, 26));
    float point = triangle(x, y, 20, 58, 108, 58, 64, 112);
    return blend(lobes, point, 12);
  };
  c.inked(
      shape,
      [&](float x, float y, float) {
        return toon(shape, x, y, rgb(240, 64, 96), rgb(176, 28, 72), rgb(255, 150, 170), 10);
      },
      5);
  c.fill([](float x, float y) { return ellipse(x, y, 40, 40, 9, 6); },
         [](float, float, float) { return alpha(kWhite, 0.85f); }, 28, 30, 52, 50);
  return c.sprite("heart", 128);
}

// The best-score flag on its pole; the pole stands at the picture's left edge.
df::Sprite flag() {
  Canvas c(64, 128);
  auto pole = [](float x, float y) { return box(x, y, 7, 70, 2.5f, 56, 2); };
  c.inked(
      pole, [](float, float, float) { return rgb(150, 120, 90); }, 1.8f, 0, 10, 14, c.h());
  auto knob = [](float x, float y) { return circle(x, y, 7, 12, 5); };
  c.inked(
      knob, [&](float x, float y, float) { return toon(knob, x, y, rgb(255, 210, 80), rgb(210, 150, 40), kWhite, 2); },
      1.8f, 0, 4, 15, 20);
  auto cloth = [](float x, float y) {
    float wave = 3 * std::sin((x - 10) * 0.16f);
    return std::max({10 - x, x - 60, std::abs(y - 34 - wave) - 16 + (x - 10) * 0.12f});
  };
  c.inked(
      cloth,
      [&](float x, float y, float) {
        return toon(cloth, x, y, rgb(255, 200, 60), rgb(230, 140, 40), rgb(255, 240, 170), 3);
      },
      2.2f, 8, 10, 62, 58);
  // A star on the cloth.
  auto star = [](float x, float y) {
    float a = std::atan2(y - 34, x - 32) + kPi / 2;
    return mag(x - 32, y - 34) - (7 + 3.5f * std::cos(5 * a));
  };
  c.fill(
      star, [](float, float, float) { return rgb(232, 60, 80); }, 20, 22, 44, 46);
  return c.sprite("flag", 64);
}

// A spike wall 32 units wide: a riveted iron bar 0.6 thick with spikes 0.2 tall along its top,
// and the opening from 0.4 left to 1.1 right of its centre, where the colliders leave it.
df::Sprite wall() {
  constexpr float kPpu = 40, kHalf = 16, kGapLeft = -0.4f, kGapRight = 1.1f;
  Canvas c(static_cast<int>(2 * kHalf * kPpu), static_cast<int>(kPpu));
  const float mid = c.h() / 2, barHalf = 0.3f * kPpu;
  const float gapL = (kHalf + kGapLeft) * kPpu, gapR = (kHalf + kGapRight) * kPpu;
  auto gap = [&](float x) { return std::max(gapL - x, x - gapR); };  // negative in the opening
  auto bar = [&](float x, float y) {
    return std::max(box(x, y, c.w() / 2, mid, c.w() / 2 + 8, barHalf - 0.5f, 4), -gap(x));
  };
  // Spikes first, so the bar's outline crosses their bases.
  auto spikes = [&](float x, float y) {
    float period = 0.5f * kPpu, local = std::fmod(x, period) - period / 2;
    float tip = mid - barHalf - 0.2f * kPpu + 0.5f;
    float t = triangle(local, y, -period / 2 + 1, mid - barHalf + 3, period / 2 - 1, mid - barHalf + 3, 0, tip);
    return std::max(t, -gap(x) + period * 0.5f);
  };
  c.inked(
      spikes,
      [&](float x, float y, float) { return toon(spikes, x, y, rgb(214, 214, 226), rgb(140, 140, 160), kWhite, 2); },
      1.6f, 0, 0, c.w(), mid);
  c.inked(
      bar,
      [&](float x, float y, float d) {
        return rimmed(toon(bar, x, y, rgb(118, 112, 130), rgb(72, 66, 86), rgb(170, 164, 184), 4), d, 2.2f, 3);
      },
      2.2f);
  // Rivets along the bar.
  for (float x = 0.25f * kPpu; x < c.w(); x += kPpu) {
    if (x > gapL - 6 && x < gapR + 6) continue;
    auto rivet = [=](float px, float py) { return circle(px, py, x, mid, 2.6f); };
    c.fill(
        rivet, [&](float px, float py, float) { return toon(rivet, px, py, rgb(170, 164, 184), kInk, kWhite, 1); },
        x - 4, mid - 4, x + 4, mid + 4);
  }
  return c.sprite("wallOb", kPpu);
}

// A side spike points along its own up axis, base down.
df::Sprite sideSpike() {
  Canvas c(96, 96);
  auto spike = [](float x, float y) { return blend(triangle(x, y, 14, 90, 82, 90, 48, 6), circle(x, y, 48, 9, 2), 2); };
  c.inked(
      spike,
      [&](float x, float y, float) { return toon(spike, x, y, rgb(236, 224, 204), rgb(168, 140, 124), kWhite, 6); },
      3.5f);
  auto band = [](float x, float y) {
    return std::max(box(x, y, 48, 78, 40, 8, 3), triangle(x, y, 10, 94, 86, 94, 48, 2));
  };
  c.fill(band, [](float, float, float) { return rgb(110, 40, 50); });
  return c.sprite("sideSpike", 96);
}

}  // namespace

void registerHazardSprites(df::Resources& res) {
  res.addSprite([=] { return rock(false); });
  res.addSprite([=] { return rock(true); });
  res.addSprite([=] { return plainLook(); });
  res.addSprite([=] { return caveLook(); });
  res.addSprite([=] { return earthLook(); });
  res.addSprite([=] { return hellLook(); });
  res.addSprite([=] { return debris(); });
  res.addSprite([=] { return pursuerRock(); });
  res.addSprite([=] { return pursuerCrust(); });
  res.addSprite([=] { return orb(); });
  res.addSprite([=] { return heart(); });
  res.addSprite([=] { return flag(); });
  res.addSprite([=] { return wall(); });
  res.addSprite([=] { return sideSpike(); });
}

}  // namespace deepfall
