#pragma once

#include <cstdint>
#include <vector>

// The small toolkit the game's sounds and music are built from. Everything is made at start-up, so it
// is kept cheap: one mono rate, table sines, multiplicative envelopes.
namespace deepfall::synth {

constexpr int kRate = 22050;
constexpr float kDt = 1.0f / kRate;

using Samples = std::vector<float>;

// Samples in a span of seconds.
int samplesFor(float seconds);
// The sine of a phase given in cycles, read from a table.
float sine(float cycles);
// Keeps a phase in cycles within 0..1 after a step of `hz`.
inline float advance(float phase, float hz) {
  phase += hz * kDt;
  return phase - static_cast<float>(static_cast<int>(phase));
}
// Deterministic white noise in -1..1, apart from the game's own generator (sounds never shift its draws).
float noise(std::uint32_t& state);
// The frequency of a note given as a MIDI number (69 is A4, 440 Hz).
float noteHz(float midi);
// The factor that takes an envelope down to 1/e after `seconds`, applied once per sample.
float decayPerSample(float seconds);
// Gentle saturation: about x for small x, never beyond ±1.
inline float softClip(float x) {
  x = x < -3 ? -3 : (x > 3 ? 3 : x);
  return x * (27 + x * x) / (27 + 9 * x * x);
}

// Adds `part` × `gain` into `into` from sample `at` on. With `wrap`, whatever runs past the end comes back in
// at the start, which is how a loop's last notes ring on into its first bars without a seam.
void mixInto(Samples& into, const Samples& part, int at, float gain, bool wrap);
// Scales so that the loudest sample is `peak`; silence stays silence.
void normalize(Samples& samples, float peak);
// Ramps a one-shot in from and out to silence, so that it neither starts nor stops with a click.
void fadeEdges(Samples& samples, float inSeconds, float outSeconds);

}  // namespace deepfall::synth
