#include "scenes/Assets.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AudioClip.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/Sprite.h"

namespace deepfall {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSampleRate = 22050;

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

// Deterministic noise for the sounds, apart from the game's own generator.
float noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
}

// A clip of `seconds` whose sample at time t (and 0..1 progress) comes from `wave`, with a short fade in and out.
df::AudioClip synth(std::string name, float seconds, const std::function<float(float t, float progress)>& wave) {
  df::AudioClip c;
  c.name = std::move(name);
  c.sampleRate = kSampleRate;
  int n = static_cast<int>(seconds * kSampleRate);
  c.samples.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float progress = static_cast<float>(i) / static_cast<float>(n);
    float edge = std::min({1.0f, t / 0.005f, (seconds - t) / 0.01f});
    c.samples.push_back(std::clamp(wave(t, progress) * edge, -1.0f, 1.0f));
  }
  return c;
}

df::AudioClip tone(std::string name, float seconds, float fromHz, float toHz, float volume = 0.5f) {
  float phase = 0;
  return synth(std::move(name), seconds, [=](float, float progress) mutable {
    phase += 2 * kPi * (fromHz + (toHz - fromHz) * progress) / kSampleRate;
    return std::sin(phase) * volume * (1 - progress);
  });
}

df::AudioClip burst(std::string name, float seconds, std::uint32_t seed, float volume = 0.5f, float decay = 4) {
  std::uint32_t state = seed;
  return synth(std::move(name), seconds,
               [=](float, float progress) mutable { return noise(state) * volume * std::exp(-decay * progress); });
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

void registerClips(df::Resources& res) {
  res.addClip(tone("heart", 0.35f, 660, 990));
  res.addClip(tone("coin", 0.15f, 1200, 1600, 0.4f));
  res.addClip(burst("punch", 0.2f, 11, 0.8f, 8));
  res.addClip(burst("punchEcho", 0.6f, 12, 0.6f, 3));
  res.addClip(tone("deathClip", 0.9f, 300, 60, 0.7f));
  res.addClip(burst("airEffectSound", 2.0f, 13, 0.25f, 0));
  res.addClip(tone("powerCharge", 0.8f, 200, 900));
  res.addClip(burst("powerExplode", 0.8f, 14, 0.9f, 5));
  for (int i = 0; i < 3; ++i) res.addClip(burst("whoosh" + std::to_string(i), 0.25f + 0.05f * i, 20u + i, 0.5f, 6));
  res.addClip(tone("reviveButtonSound", 0.3f, 880, 440));
  res.addClip(burst("powerRumble", 1.5f, 15, 0.3f, 0));
  res.addClip(tone("confettiSound", 0.5f, 520, 1040));
  res.addClip(tone("clickClips0", 0.05f, 1500, 1500, 0.4f));
  res.addClip(tone("clickClips1", 0.08f, 900, 700, 0.4f));
  // Smashed rocks and walls.
  for (int i = 0; i < 3; ++i) res.addClip(burst("explo" + std::to_string(i), 0.4f + 0.1f * i, 30u + i, 0.8f, 5));
}

}  // namespace

void registerAssets(df::Engine& engine) {
  registerSprites(engine.resources());
  registerClips(engine.resources());
}

}  // namespace deepfall
