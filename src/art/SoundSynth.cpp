/*
 * Provides the arithmetic beneath the synthesized sounds: a sine lookup, seeded noise, conversions
 * from seconds and note numbers, and in-place edits of whole buffers. Callers carry phase and
 * noise state between calls, since the functions keep none. The buffer functions never resize the
 * vector they change and leave an empty one alone.
 */
#include "art/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace deepfall::synth {

namespace {
constexpr int kTableSize = 2048;
constexpr float kTwoPi = 6.28318531f;
}  // namespace

int samplesFor(float seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kRate))); }

float sine(float cycles) {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i)
      t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kTableSize));
    return t;
  }();
  // The cast truncates towards zero, so 2.25 leaves 0.25, while -0.25 stays negative and is lifted
  // to 0.75 below.
  float x = cycles - static_cast<float>(static_cast<int>(cycles));
  if (x < 0) x += 1;
  float at = x * kTableSize;
  auto i = static_cast<std::size_t>(at);
  // A tiny negative phase plus 1 can round to exactly 1, putting `at` on 2048; stepping back one
  // entry keeps `i + 1` inside the table.
  if (i >= kTableSize) i = kTableSize - 1;
  float f = at - static_cast<float>(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

float noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1;
}

float noteHz(float midi) { return 440.0f * std::exp2((midi - 69) / 12); }

float decayPerSample(float seconds) { return std::exp(-1.0f / (seconds * kRate)); }

void mixInto(Samples& into, const Samples& part, int at, float gain, bool wrap) {
  const auto n = static_cast<long>(into.size());
  if (n == 0) return;
  long start = at;
  // `%` keeps the sign of its left side, hence the second step: with n 100, -30 becomes 70.
  if (wrap) start = ((start % n) + n) % n;
  if (start >= n) return;
  std::size_t from = 0;
  if (start < 0) {
    from = static_cast<std::size_t>(-start);
    start = 0;
  }
  // In runs without a bound check a sample: up to the end, then (when wrapping) on from the start.
  while (from < part.size()) {
    // With 100 samples, `at` 90 and a part of 25, the first run takes 10 and a wrapped second run
    // takes 15.
    const auto run = std::min(part.size() - from, static_cast<std::size_t>(n - start));
    float* out = into.data() + start;
    const float* in = part.data() + from;
    for (std::size_t i = 0; i < run; ++i) out[i] += in[i] * gain;
    from += run;
    if (!wrap) break;
    start = 0;
  }
}

void normalize(Samples& samples, float peak) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  if (loudest <= 0) return;
  const float scale = peak / loudest;
  for (float& s : samples) s *= scale;
}

void fadeEdges(Samples& samples, float inSeconds, float outSeconds) {
  const auto n = static_cast<int>(samples.size());
  // Each count is capped at n, so on a short buffer the ramps overlap and both factors apply.
  const int in = std::min(n, samplesFor(inSeconds));
  const int out = std::min(n, samplesFor(outSeconds));
  for (int i = 0; i < in; ++i) samples[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
  for (int i = 0; i < out; ++i)
    samples[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
}

}  // namespace deepfall::synth
