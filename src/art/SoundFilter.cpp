#include "art/SoundFilter.h"

#include <algorithm>

#include "art/SoundSynth.h"

namespace deepfall::synth {

void SoundFilter::tune(float hz, float resonance) {
  // tan(pi f / rate) by its series; cheap enough to call every few samples while sweeping.
  const float x = 3.14159265f * std::clamp(hz, 10.0f, 0.42f * kRate) / kRate;
  const float x2 = x * x;
  const float g = x * (1 + x2 * (1.0f / 3 + x2 * (2.0f / 15 + x2 * (17.0f / 315))));
  k_ = 1 / std::max(resonance, 0.1f);
  a1_ = 1 / (1 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

}  // namespace deepfall::synth
