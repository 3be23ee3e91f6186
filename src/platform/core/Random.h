#pragma once

#include <cstdint>

namespace df {

// The one seeded generator of the process (PCG32). Every draw counts: callers draw even where
// they replace the value, so that the sequence of decisions stays the same.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);

  // Integer in [a, b): b is excluded. Returns a when b <= a (still drawing once).
  int range(int a, int b);
  // Float in [a, b]: both bounds included.
  float range(float a, float b);
  // Float in [0, 1].
  float value();

  std::uint64_t draws() const { return draws_; }

  // Maps one raw draw onto [a, b]: the lowest draw gives exactly a, the highest exactly b, and no
  // rounding ever leaves the interval.
  static float between(float a, float b, std::uint32_t bits);

 private:
  std::uint32_t next();
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
  std::uint64_t draws_ = 0;
};

}  // namespace df
