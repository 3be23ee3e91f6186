#pragma once

namespace deepfall::synth {

// A resonant state-variable filter (the trapezoidal form, stable at any cutoff), giving low-, band- and
// high-passed outputs of the same input at once. Sweeping the cutoff is what shapes whooshes, wind and blasts.
class SoundFilter {
 public:
  struct Out {
    float low, band, high;
  };
  // `resonance` 0.5 is smooth, towards 10 it rings.
  explicit SoundFilter(float hz = 1000, float resonance = 0.7f) { tune(hz, resonance); }
  void tune(float hz, float resonance);
  Out step(float in) {
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }

 private:
  float k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
  float ic1_ = 0, ic2_ = 0;
};

}  // namespace deepfall::synth
