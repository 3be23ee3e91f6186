/*
 * Renders each voice into a new buffer, sized up front and filled one sample at a time from local
 * state. Sweeps and decays multiply a running value by a constant factor per sample, while padTone
 * follows a linear ramp instead. Nothing here normalizes the result, and the two summed saws of
 * bassPluck can go beyond ±1.
 */
#include "art/SoundVoices.h"

#include <algorithm>
#include <cmath>

#include "art/SinePhasor.h"
#include "art/SoundFilter.h"

namespace deepfall::synth {

namespace {
// Filters are retuned this often while they sweep; finer steps are not audible.
constexpr int kRetune = 16;
}  // namespace

Samples thud(float seconds, float lowHz, float highHz, float drop, float decay) {
  Samples s(static_cast<std::size_t>(samplesFor(seconds)));
  const float dropStep = decayPerSample(drop), decayStep = decayPerSample(decay);
  float phase = 0, sweep = 1, env = 1;
  for (float& x : s) {
    x = sine(phase) * env;
    // Stepping the phase keeps the wave continuous while the pitch moves. Falling from 150 towards
    // 50 Hz, it passes about 87 Hz after `drop` seconds.
    phase = advance(phase, lowHz + (highHz - lowHz) * sweep);
    sweep *= dropStep;
    env *= decayStep;
  }
  // An exponential envelope approaches zero without arriving, so the cut at the buffer's end could
  // click without this fade.
  fadeEdges(s, 0.0015f, 0.01f);
  return s;
}

Samples crunch(float seconds, std::uint32_t seed, float fromHz, float toHz, float sweep, float decay, float resonance) {
  Samples s(static_cast<std::size_t>(samplesFor(seconds)));
  const float sweepStep = decayPerSample(sweep), decayStep = decayPerSample(decay);
  SoundFilter filter(fromHz, resonance);
  float along = 1, env = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Retuning replaces the coefficients but keeps the filter's running state, so the sweep goes
    // on without a restart.
    if (i % kRetune == 0) filter.tune(toHz + (fromHz - toHz) * along, resonance);
    s[i] = filter.step(noise(seed)).low * env;
    along *= sweepStep;
    env *= decayStep;
  }
  fadeEdges(s, 0.002f, 0.01f);
  return s;
}

Samples chime(float hz, float seconds, float decay, float bright) {
  Samples s(static_cast<std::size_t>(samplesFor(seconds)));
  const float d1 = decayPerSample(decay), d2 = decayPerSample(decay * 0.5f), d3 = decayPerSample(decay * 0.3f);
  SinePhasor tone(hz, kRate);
  float e1 = 1, e2 = bright * 0.5f, e3 = bright * 0.25f;
  for (float& x : s) {
    x = tone.value() * e1 + tone.second() * e2 + tone.third() * e3;
    tone.next();
    e1 *= d1;
    e2 *= d2;
    e3 *= d3;
  }
  fadeEdges(s, 0.002f, 0.01f);
  return s;
}

Samples padTone(float hz, float attack, float hold, float release) {
  const int in = samplesFor(attack), held = samplesFor(hold), out = samplesFor(release);
  Samples s(static_cast<std::size_t>(in + held + out));
  // The two tones drift in and out of step: at 440 Hz they lie 1.76 Hz apart and beat about that
  // often each second.
  SinePhasor a(hz * 0.998f, kRate), b(hz * 1.002f, kRate, 0.37f);
  // Eased ramps up and down, so that neither end of the note is a corner.
  const float up = in > 0 ? 1.0f / static_cast<float>(in) : 1, down = out > 0 ? 1.0f / static_cast<float>(out) : 1;
  float ramp = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto k = static_cast<int>(i);
    if (k < in) {
      ramp += up;
    } else if (k >= in + held) {
      ramp = std::max(0.0f, ramp - down);
    }
    // The curve is flat at both ends: a ramp of 0.25 gives about 0.16, 0.5 gives 0.5 and 1 gives
    // 1.
    const float env = ramp * ramp * (3 - 2 * ramp);
    s[i] = (a.value() + b.value() + 0.2f * a.second()) * 0.5f * env;
    a.next();
    b.next();
  }
  return s;
}

Samples bassPluck(float hz, float seconds) {
  Samples s(static_cast<std::size_t>(samplesFor(seconds)));
  SoundFilter filter(1500, 1.3f);
  const float closeStep = decayPerSample(0.05f), decayStep = decayPerSample(0.22f);
  float a = 0, b = 0.5f, open = 1, env = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The cutoff settles at twice the note's pitch, so it follows the note: for 55 Hz it falls
    // from 1510 towards 110 Hz.
    if (i % kRetune == 0) filter.tune(hz * 2 + 1400 * open, 1.3f);
    s[i] = filter.step((2 * a - 1) + (2 * b - 1)).low * env;
    a = advance(a, hz);
    b = advance(b, hz * 1.006f);
    open *= closeStep;
    env *= decayStep;
  }
  fadeEdges(s, 0.003f, 0.02f);
  return s;
}

}  // namespace deepfall::synth
