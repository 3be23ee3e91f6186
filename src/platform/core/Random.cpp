#include "platform/core/Random.h"

#include <cmath>

namespace df {

void Random::reseed(std::uint64_t seed) {
  state_ = 0;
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
  if (b <= a) return a;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>((static_cast<std::uint64_t>(r) * span) >> 32u));
}

float Random::between(float a, float b, std::uint32_t bits) {
  // 24 bits of the draw onto [0, 1] so that both 0 and 1 can come out; std::lerp then hits both
  // bounds exactly, where a + (b - a) * t can round past b.
  float t = static_cast<float>(bits >> 8u) / static_cast<float>((1u << 24u) - 1u);
  return std::lerp(a, b, t);
}

float Random::value() { return between(0.0f, 1.0f, next()); }

float Random::range(float a, float b) { return between(a, b, next()); }

}  // namespace df
