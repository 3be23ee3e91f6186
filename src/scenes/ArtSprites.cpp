#include "scenes/ArtSprites.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Resources.h"
#include "platform/Sprite.h"

namespace deepfall {

namespace {

constexpr float kPi = 3.14159265f;

std::uint32_t rgba(int r, int g, int b, int a = 255) {
  return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 |
         static_cast<std::uint32_t>(b) << 8 | static_cast<std::uint32_t>(a);
}
constexpr std::uint32_t kClear = 0;

// A picture painted pixel by pixel; (u, v) run over -1..1 from the centre, v downward.
using Painter = std::function<std::uint32_t(float u, float v)>;

df::Sprite paint(std::string name, int w, int h, float pixelsPerUnit, const Painter& painter) {
  df::Sprite s;
  s.name = std::move(name);
  s.width = w;
  s.height = h;
  s.pixelsPerUnit = pixelsPerUnit;
  s.pixels.reserve(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.pixels.push_back(painter((2.0f * x + 1) / w - 1, (2.0f * y + 1) / h - 1));
  return s;
}

bool inCircle(float u, float v, float cu, float cv, float r) {
  return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
}

// The creature's round face; `features` draws eyes and mouth over the pale head.
df::Sprite face(std::string name, const std::function<bool(float, float)>& features) {
  return paint(std::move(name), 32, 32, 32, [&](float u, float v) {
    if (!inCircle(u, v, 0, 0, 0.95f)) return kClear;
    if (features(u, v)) return rgba(30, 20, 40);
    return rgba(225, 230, 245);
  });
}

bool eyes(float u, float v, float r) { return inCircle(u, v, -0.35f, -0.2f, r) || inCircle(u, v, 0.35f, -0.2f, r); }

df::Sprite solid(std::string name, std::uint32_t top, std::uint32_t bottom, int w = 16, int h = 32) {
  return paint(std::move(name), w, h, 16, [=](float, float v) {
    float t = (v + 1) / 2;
    auto mix = [t](std::uint32_t a, std::uint32_t b, int shift) {
      float x = static_cast<float>((a >> shift) & 255) * (1 - t) + static_cast<float>((b >> shift) & 255) * t;
      return static_cast<std::uint32_t>(x) << shift;
    };
    return mix(top, bottom, 24) | mix(top, bottom, 16) | mix(top, bottom, 8) | mix(top, bottom, 0);
  });
}

df::Sprite blob(std::string name, std::uint32_t colour, int size = 16) {
  return paint(std::move(name), size, size, static_cast<float>(size),
               [=](float u, float v) { return inCircle(u, v, 0, 0, 0.9f) ? colour : kClear; });
}

// Rocks: the cracked look, a look per biome drawn over the rock, and the debris of a smash.
// Spike walls: a bar far wider than the shaft with spikes on top and an opening 1.5 wide,
// 3.35 right of its centre (32 units at 8 pixels a unit). Side spikes: one tooth.
void registerHazardSprites(df::Resources& res) {
  res.addSprite(paint("rockCrack", 16, 16, 16, [](float u, float v) {
    if (!inCircle(u, v, 0, 0, 0.9f)) return kClear;
    bool crack = std::abs(u - 0.4f * std::sin(v * 5)) < 0.07f || std::abs(v + 0.3f - u * 0.5f) < 0.05f;
    return crack ? rgba(40, 35, 30) : rgba(120, 110, 100);
  }));
  auto speckles = [&res](std::string name, std::uint32_t colour) {
    res.addSprite(paint(std::move(name), 16, 16, 16, [=](float u, float v) {
      bool speck = inCircle(u, v, -0.35f, -0.3f, 0.15f) || inCircle(u, v, 0.3f, 0.35f, 0.12f) ||
                   inCircle(u, v, 0.4f, -0.25f, 0.1f);
      return speck ? colour : kClear;
    }));
  };
  speckles("rockPlainLook", rgba(150, 140, 130));
  speckles("rockCaveLook", rgba(90, 120, 80));
  speckles("rockEarthLook", rgba(170, 110, 60));
  speckles("rockHellLook", rgba(200, 40, 40));
  res.addSprite(paint("rockDebris", 16, 16, 16, [](float u, float v) {
    bool chip = inCircle(u, v, -0.6f, -0.5f, 0.15f) || inCircle(u, v, 0.55f, -0.4f, 0.18f) ||
                inCircle(u, v, -0.4f, 0.6f, 0.16f) || inCircle(u, v, 0.5f, 0.55f, 0.14f);
    return chip ? rgba(120, 110, 100) : kClear;
  }));
  res.addSprite(paint("wallOb", 256, 8, 8, [](float u, float v) {
    float x = u * 16, y = -v * 0.5f;
    if (x > 2.6f && x < 4.1f) return kClear;
    if (std::abs(y) < 0.3f) return rgba(150, 150, 160);
    float tooth = 0.25f - std::abs(std::fmod(x + 16, 0.5f) - 0.25f);
    return (y >= 0.3f && y - 0.3f < tooth * 0.8f) ? rgba(200, 200, 210) : kClear;
  }));
  res.addSprite(paint("sideSpike", 16, 16, 16, [](float u, float v) {
    return std::abs(u) < 0.8f * (v + 1) / 2 ? rgba(190, 190, 200) : kClear;
  }));
}

}  // namespace

void registerSprites(df::Resources& res) {
  res.addSprite(face("GRIMLET_FACE_SMILE", [](float u, float v) {
    return eyes(u, v, 0.12f) || (v > 0.25f && v < 0.4f && std::abs(u) < 0.4f - (v - 0.25f));
  }));
  res.addSprite(face("GRIMLET_FACE_SCARED",
                     [](float u, float v) { return eyes(u, v, 0.2f) || inCircle(u, v, 0, 0.45f, 0.18f); }));
  res.addSprite(face("GRIMLET_FACE_DEAD", [](float u, float v) {
    bool crossL = std::abs(std::abs(u + 0.35f) - std::abs(v + 0.2f)) < 0.06f && std::abs(u + 0.35f) < 0.18f;
    bool crossR = std::abs(std::abs(u - 0.35f) - std::abs(v + 0.2f)) < 0.06f && std::abs(u - 0.35f) < 0.18f;
    return crossL || crossR || (std::abs(v - 0.4f) < 0.05f && std::abs(u) < 0.35f);
  }));
  // The creature seen side-on, stretched by its dash.
  res.addSprite(paint("GRIMLET_SIDE_FINAL", 48, 24, 32, [](float u, float v) {
    if (u * u + v * v * 2.5f > 0.9f) return kClear;
    return inCircle(u, v, 0.45f, -0.15f, 0.12f) ? rgba(30, 20, 40) : rgba(200, 210, 240);
  }));
  res.addSprite(blob("grimletBody", rgba(190, 200, 235), 32));
  res.addSprite(solid("skyBg", rgba(90, 150, 230), rgba(190, 220, 250)));
  res.addSprite(solid("caveBg", rgba(70, 60, 55), rgba(35, 30, 28)));
  res.addSprite(solid("dirtBg", rgba(110, 80, 50), rgba(60, 40, 25)));
  res.addSprite(solid("lavaBg", rgba(120, 40, 20), rgba(230, 110, 20)));
  res.addSprite(solid("hellBg", rgba(60, 10, 20), rgba(20, 0, 10)));
  res.addSprite(solid("black", rgba(0, 0, 0), rgba(0, 0, 0)));
  res.addSprite(solid("ground", rgba(90, 140, 60), rgba(70, 50, 30)));
  res.addSprite(paint("clouds", 32, 16, 16, [](float u, float v) {
    bool puff = inCircle(u, v, -0.5f, 0.2f, 0.45f) || inCircle(u, v, 0.1f, 0, 0.6f) || inCircle(u, v, 0.6f, 0.3f, 0.4f);
    return puff ? rgba(245, 245, 250, 220) : kClear;
  }));
  res.addSprite(paint("fallLines", 16, 32, 16, [](float u, float) {
    return std::abs(std::fmod(u + 1, 0.5f) - 0.25f) < 0.03f ? rgba(255, 255, 255, 120) : kClear;
  }));
  res.addSprite(blob("rock", rgba(120, 110, 100)));
  res.addSprite(blob("pursuerRock", rgba(80, 70, 65), 32));
  res.addSprite(blob("orb", rgba(120, 230, 255)));
  res.addSprite(blob("heart", rgba(230, 40, 70)));
  res.addSprite(blob("skull", rgba(235, 235, 225)));
  res.addSprite(paint("spikeWall", 32, 8, 16, [](float u, float v) {
    return v > 0.3f - std::abs(std::fmod(u + 1, 0.25f) - 0.125f) * 8 ? rgba(170, 170, 180) : kClear;
  }));
  res.addSprite(paint("flag", 16, 32, 16, [](float u, float v) {
    if (std::abs(u + 0.8f) < 0.1f) return rgba(90, 70, 50);
    return (v < -0.2f && u > -0.7f) ? rgba(240, 200, 40) : kClear;
  }));
  res.addSprite(solid("powerBarFill", rgba(90, 200, 255), rgba(40, 120, 220), 8, 64));
  res.addSprite(solid("whiteFlash", rgba(255, 255, 255), rgba(255, 255, 255), 4, 4));
  registerHazardSprites(res);
}

}  // namespace deepfall
