/*
 * Calculates the sound effects as sample data and hands them to the resources under fixed names,
 * so no audio is read from disk here. Pitched sounds come from a gliding sine and rough ones from
 * seeded noise; both pass a wave function to one sampling loop, which shapes the edges and limits
 * the range. The wave functions keep state between calls, so the loop has to call them once per
 * sample, in order.
 */
#include "scenes/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/AudioClip.h"
#include "platform/Resources.h"

namespace deepfall {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSampleRate = 22050;

// Deterministic noise for the sounds, apart from the game's own generator.
float noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // The top 24 bits fit a float exactly, so the result runs from -1 to just below 1; a shifted
  // value of 2^23 gives 0.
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
    // Rises over the first 5 ms, about 110 samples, and falls over the last 10 ms, so a clip
    // doesn't click by starting or stopping at full level.
    float edge = std::min({1.0f, t / 0.005f, (seconds - t) / 0.01f});
    c.samples.push_back(std::clamp(wave(t, progress) * edge, -1.0f, 1.0f));
  }
  return c;
}

df::AudioClip tone(std::string name, float seconds, float fromHz, float toHz, float volume = 0.5f) {
  float phase = 0;
  return synth(std::move(name), seconds, [=](float, float progress) mutable {
    // Phase is summed step by step because the pitch changes: halfway from 660 to 990 Hz a sample
    // adds 2 * pi * 825 / 22050, about 0.235. Multiplying the current pitch by the time would
    // overshoot the glide.
    phase += 2 * kPi * (fromHz + (toHz - fromHz) * progress) / kSampleRate;
    return std::sin(phase) * volume * (1 - progress);
  });
}

df::AudioClip burst(std::string name, float seconds, std::uint32_t seed, float volume = 0.5f, float decay = 4) {
  std::uint32_t state = seed;
  // Decay counts over the whole clip, not per second: 0 holds the level, while 8 ends near 0.0003
  // of it.
  return synth(std::move(name), seconds,
               [=](float, float progress) mutable { return noise(state) * volume * std::exp(-decay * progress); });
}

}  // namespace

void registerClips(df::Resources& res) {
  res.addClip(tone("heart", 0.35f, 660, 990));
  res.addClip(tone("coin", 0.15f, 1200, 1600, 0.4f));
  res.addClip(burst("punch", 0.2f, 11, 0.8f, 8));
  res.addClip(burst("punchEcho", 0.6f, 12, 0.6f, 3));
  res.addClip(tone("deathClip", 0.9f, 300, 60, 0.7f));
  res.addClip(burst("airEffectSound", 2.0f, 13, 0.25f, 0));
  res.addClip(tone("powerCharge", 0.8f, 200, 900));
  res.addClip(burst("powerExplode", 0.8f, 14, 0.9f, 5));
  // Lengths are 0.25, 0.3 and 0.35 seconds, and seeds 20 to 22 give each variant different noise.
  for (int i = 0; i < 3; ++i) res.addClip(burst("whoosh" + std::to_string(i), 0.25f + 0.05f * i, 20u + i, 0.5f, 6));
  res.addClip(tone("reviveButtonSound", 0.3f, 880, 440));
  res.addClip(burst("powerRumble", 1.5f, 15, 0.3f, 0));
  res.addClip(tone("confettiSound", 0.5f, 520, 1040));
  res.addClip(tone("clickClips0", 0.05f, 1500, 1500, 0.4f));
  res.addClip(tone("clickClips1", 0.08f, 900, 700, 0.4f));
  // Smashed rocks and walls.
  for (int i = 0; i < 3; ++i) res.addClip(burst("explo" + std::to_string(i), 0.4f + 0.1f * i, 30u + i, 0.8f, 5));
}

}  // namespace deepfall
