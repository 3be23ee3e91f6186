/*
 * A PCG-style generator: next() steps a 64-bit state and scrambles it to 32 bits, and each other
 * draw consumes exactly one such step.
 */
#include "platform/Random.h"

namespace df {

void Random::reseed(std::uint64_t seed) {
  state_ = 0;
  // An odd increment is needed for the full period.
  inc_ = (seed << 1u) | 1u;
  draws_ = 0;
  next();
  state_ += seed ^ 0x853c49e6748fea9bULL;
  next();
  draws_ = 0;
}

std::uint32_t Random::next() {
  ++draws_;
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int a, int b) {
  std::uint32_t r = next();
  // Checked after the draw, so an empty range still advances the sequence.
  if (b <= a) return a;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Scales r into [a, b): for range(0, 10), r = 0x80000000 gives 5.
  return static_cast<int>(a + static_cast<std::int64_t>((static_cast<std::uint64_t>(r) * span) >> 32u));
}

float Random::value() {
  // 24 bits of the draw mapped onto [0, 1] so that both 0 and 1 can come out.
  std::uint32_t r = next() >> 8u;
  return static_cast<float>(r) / static_cast<float>((1u << 24u) - 1u);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

}  // namespace df
