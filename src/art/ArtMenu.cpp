#include "art/ArtMenu.h"

#include <cmath>
#include <string>

#include "art/ArtCanvas.h"
#include "platform/services/Resources.h"

namespace deepfall {

namespace {

using namespace art;

// The menu's pictures do not tile: a noise period beyond any coordinate here.
constexpr int kNoRepeat = 1 << 16;

// A picture painted from its colour at (x, y), both 0..1 across it from the top-left corner. With
// `samples` above 1, each pixel averages samples x samples points, which smooths the edges of shapes.
template <class Painter>
df::Sprite paint(std::string name, int w, int h, int samples, const Painter& painter) {
  Canvas c(w, h);
  c.paintSampled(samples, [&](float x, float y) { return painter(x / c.w(), y / c.h()); });
  return c.sprite(std::move(name), c.h());
}

bool inEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1;
}

// The menu's backdrop: looking down the shaft, dusk light at the top fading into the deep, jagged
// rock walls on both sides, and a few glowing orbs drifting in the dark. Painted row by row: what
// depends on the height alone (the light, the walls' edges) is worked out once a row.
df::Sprite backdrop() {
  const Rgba skyTop = rgb(52, 78, 120), deep = rgb(12, 10, 24), glow = rgb(120, 230, 255);
  const Rgba rockLight = rgb(92, 80, 78), rockDark = rgb(38, 32, 36);
  struct Orb {
    float x, y, r;
  };
  const Orb orbs[] = {{0.3f, 0.62f, 0.012f},
                      {0.7f, 0.48f, 0.009f},
                      {0.55f, 0.8f, 0.014f},
                      {0.38f, 0.9f, 0.008f},
                      {0.66f, 0.7f, 0.007f}};
  const int w = 216, h = 384;
  Canvas canvas(w, h);
  for (int py = 0; py < h; ++py) {
    float y = (static_cast<float>(py) + 0.5f) / h;
    Rgba light = mix(skyTop, deep, std::pow(y, 0.7f));
    // Each wall's edge wanders with the noise; the walls narrow the shaft toward the bottom.
    float reach = 0.12f + 0.06f * y;
    float left =
        reach + 0.07f * (noise(1.3f, y * 9, kNoRepeat, 0) - 0.5f) + 0.03f * (noise(7.1f, y * 31, kNoRepeat, 0) - 0.5f);
    float right =
        reach + 0.07f * (noise(4.7f, y * 9, kNoRepeat, 0) - 0.5f) + 0.03f * (noise(9.9f, y * 31, kNoRepeat, 0) - 0.5f);
    for (int px = 0; px < w; ++px) {
      float x = (static_cast<float>(px) + 0.5f) / w;
      float depth = std::min(x - left, 1 - right - x);
      Rgba c = light;
      if (depth < 0) {
        float grain = noise(x * 40, y * 70, kNoRepeat, 0);
        c = mix(rockLight, rockDark, std::min(1.0f, -depth * 9 + grain * 0.35f));
        // Farther down, the walls sink into the dark too.
        c = mix(c, deep, y * 0.55f);
        // A thin dark rim where rock meets the open shaft.
        if (depth > -0.008f) c = mix(c, kInk, 0.7f);
      } else {
        for (const Orb& o : orbs) {
          // Pixels are as wide as they are tall on the screen: x spans 0.5625 of y's distance.
          float dx = (x - o.x) * 0.5625f, dy = y - o.y, reachSq = o.r * o.r * 40;
          float dSq = dx * dx + dy * dy;
          if (dSq < reachSq) c = over(alpha(glow, std::exp(-dSq / (o.r * o.r * 6)) * 0.8f), c);
        }
      }
      canvas.set(px, py, c);
    }
  }
  return canvas.sprite("menuBackdrop", h);
}

// The consent screen's card.
df::Sprite panel() {
  const int w = 180, h = 200;
  return paint("menuPanel", w, h, 1, [=](float x, float y) {
    float px = x * w, py = y * h;
    float d = box(px, py, w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 14);
    if (d > 1) return kNone;
    Rgba face = mix(rgb(36, 44, 72), rgb(22, 24, 44), y);
    Rgba c = d > -2.5f ? mix(face, rgb(150, 200, 240), clamp01(d + 2.5f)) : face;
    return alpha(c, 1 - clamp01(d));
  });
}

// A rounded tile with a rim, for the sound switches; `symbol` paints over it in 0..1 tile space.
// Its corners are tight enough to cover a square switch of nine tenths its size.
template <class Symbol>
df::Sprite badge(std::string name, Rgba fill, const Symbol& symbol) {
  return paint(std::move(name), 96, 96, 2, [&](float x, float y) {
    float d = box(x, y, 0.5f, 0.5f, 0.49f, 0.49f, 0.14f);
    if (d > 0) return kNone;
    Rgba c = d > -0.04f ? kInk : mix(fill, mix(fill, kInk, 0.35f), y);
    if (y < 0.45f && d < -0.04f) c = mix(c, kWhite, 0.12f * (0.45f - y) / 0.45f);
    return over(symbol(x, y), c);
  });
}

// Two beamed notes.
Rgba notes(float x, float y, Rgba ink) {
  bool heads = inEllipse(x, y, 0.36f, 0.68f, 0.085f, 0.065f) || inEllipse(x, y, 0.64f, 0.62f, 0.085f, 0.065f);
  bool stems = (std::abs(x - 0.43f) < 0.022f && y > 0.3f && y < 0.68f) ||
               (std::abs(x - 0.71f) < 0.022f && y > 0.24f && y < 0.62f);
  bool beam = x > 0.41f && x < 0.73f && std::abs(y - (0.31f - (x - 0.43f) * 0.2f)) < 0.045f;
  return heads || stems || beam ? ink : kNone;
}

// A speaker cone, with sound waves when `waves`.
Rgba speaker(float x, float y, Rgba ink, bool waves) {
  bool body = x > 0.22f && x < 0.34f && std::abs(y - 0.5f) < 0.1f;
  bool cone = x >= 0.33f && x < 0.5f && std::abs(y - 0.5f) < 0.1f + (x - 0.33f) * 1.1f;
  bool arcs = false;
  if (waves && x > 0.52f) {
    // Within 45 degrees either side of straight ahead.
    float dx = x - 0.47f, dy = y - 0.5f, r = mag(dx, dy);
    arcs = std::abs(dy) < dx && (std::abs(r - 0.14f) < 0.028f || std::abs(r - 0.25f) < 0.028f);
  }
  return body || cone || arcs ? ink : kNone;
}

void registerIcons(df::Resources& res) {
  const Rgba onFill = rgb(60, 170, 160), offFill = rgb(105, 105, 120), cross = rgb(230, 70, 70);
  res.addSprite([=] { return badge("menuMusicOn", onFill, [&](float x, float y) { return notes(x, y, kWhite); }); });
  res.addSprite([=] {
    return badge("menuMusicOff", offFill, [&](float x, float y) {
      // The notes, struck through.
      if (segment(x, y, 0.24f, 0.24f, 0.76f, 0.76f, 0) < 0.04f) return cross;
      return notes(x, y, rgb(200, 200, 210));
    });
  });
  res.addSprite(
      [=] { return badge("menuSoundOn", onFill, [&](float x, float y) { return speaker(x, y, kWhite, true); }); });
  res.addSprite([=] {
    return badge("menuSoundOff", offFill, [&](float x, float y) {
      if (x > 0.55f &&
          (segment(x, y, 0.58f, 0.4f, 0.78f, 0.6f, 0) < 0.035f || segment(x, y, 0.58f, 0.6f, 0.78f, 0.4f, 0) < 0.035f))
        return cross;
      return speaker(x, y, rgb(200, 200, 210), false);
    });
  });
}

// App icons of the publisher's two other games: a ringed planet and a stack of bubbles.
void registerStoreIcons(df::Resources& res) {
  auto tile = [](Rgba top, Rgba bottom, float x, float y) {
    float d = box(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.16f);
    if (d > 0) return kNone;
    return d > -0.03f ? kInk : mix(top, bottom, y);
  };
  res.addSprite([=] {
    return paint("menuStoreOrvo", 96, 96, 2, [&](float x, float y) {
      Rgba c = tile(rgb(40, 30, 90), rgb(90, 40, 120), x, y);
      if (c.a == 0) return c;
      float ring = std::abs(mag((x - 0.5f) / 0.36f, (y - 0.52f) / 0.11f) - 1);
      bool front = y > 0.52f;
      bool planet = inEllipse(x, y, 0.5f, 0.5f, 0.22f, 0.22f);
      Rgba ringColour = rgb(255, 220, 140);
      if (ring < 0.12f && !front && !planet) c = ringColour;
      if (planet) c = mix(rgb(255, 170, 70), rgb(220, 80, 40), (y - 0.28f) / 0.44f);
      if (ring < 0.12f && front) c = ringColour;
      if (inEllipse(x, y, 0.2f, 0.25f, 0.015f, 0.015f) || inEllipse(x, y, 0.78f, 0.2f, 0.012f, 0.012f)) c = kWhite;
      return c;
    });
  });
  res.addSprite([=] {
    return paint("menuStorePella", 96, 96, 2, [&](float x, float y) {
      Rgba c = tile(rgb(255, 150, 190), rgb(200, 70, 140), x, y);
      if (c.a == 0) return c;
      struct Bubble {
        float x, y, r;
      };
      for (Bubble b : {Bubble{0.36f, 0.62f, 0.17f}, Bubble{0.64f, 0.58f, 0.14f}, Bubble{0.5f, 0.34f, 0.12f}}) {
        float d = mag(x - b.x, y - b.y);
        if (d < b.r) {
          c = mix(rgb(255, 250, 255), rgb(170, 230, 255), d / b.r);
          if (mag(x - (b.x - b.r * 0.4f), y - (b.y - b.r * 0.4f)) < b.r * 0.22f) c = kWhite;
          if (d > b.r * 0.88f) c = rgb(120, 50, 110);
        }
      }
      return c;
    });
  });
}

}  // namespace

void registerMenuSprites(df::Resources& res) {
  res.addSprite([=] { return backdrop(); });
  res.addSprite([=] { return panel(); });
  registerIcons(res);
  registerStoreIcons(res);
}

}  // namespace deepfall
