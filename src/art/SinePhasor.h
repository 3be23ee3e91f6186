#pragma once

#include <cmath>

namespace deepfall::synth {

// A steady sine made by turning a point round a circle a fixed angle each sample: a few multiplications a
// sample, which matters for the long held notes of the music. Its overtones come from the same point.
class SinePhasor {
 public:
  SinePhasor(float hz, float rate, float startCycles = 0) {
    const double step = 6.283185307179586 * hz / rate, start = 6.283185307179586 * startCycles;
    stepCos_ = std::cos(step);
    stepSin_ = std::sin(step);
    cos_ = std::cos(start);
    sin_ = std::sin(start);
  }
  float value() const { return static_cast<float>(sin_); }
  float second() const { return static_cast<float>(2 * sin_ * cos_); }
  float third() const { return static_cast<float>(sin_ * (3 - 4 * sin_ * sin_)); }
  void next() {
    const double c = cos_ * stepCos_ - sin_ * stepSin_;
    sin_ = sin_ * stepCos_ + cos_ * stepSin_;
    cos_ = c;
  }

 private:
  double stepCos_, stepSin_, cos_, sin_;
};

}  // namespace deepfall::synth
