/*
 * Pins down the seeded generator that gameplay draws from: integer ranges leave out their upper
 * bound, while float ranges can return both ends. Each test builds its own generators from fixed
 * seeds, so outcomes repeat and no state passes between tests. Sequences are compared by drawing
 * from twins with equal seeds or by reseeding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/Random.h"

namespace {

std::vector<float> drawMany(df::Random& r, int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(r.range(-5.0f, 5.0f));
  return out;
}

TEST(RandomSeed, SameSeedRepeatsAndReseedStartsOver) {
  df::Random a(42), b(42), c(43);
  std::vector<float> first = drawMany(a, 50);
  EXPECT_EQ(first, drawMany(b, 50));
  EXPECT_NE(first, drawMany(c, 50));

  // After 50 draws, reseeding must reset the counter as well as the sequence.
  a.reseed(42);
  EXPECT_EQ(a.draws(), 0u);
  EXPECT_EQ(drawMany(a, 50), first);
}

TEST(RandomInt, ExcludesUpperBoundAndReachesEveryValue) {
  struct Case {
    int a, b;
  };
  for (Case c : {Case{0, 2}, Case{-3, 4}, Case{7, 8}, Case{-10, -6}}) {
    df::Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.range(c.a, c.b);
      ASSERT_GE(v, c.a) << c.a << ".." << c.b;
      ASSERT_LT(v, c.b) << c.a << ".." << c.b;
      seen.insert(v);
    }
    // Since every draw lies in [a, b), b - a distinct values means none was missed: -3..4 must
    // yield all seven of -3 to 3.
    EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << c.a << ".." << c.b;
  }
}

TEST(RandomInt, EmptyOrReversedRangeGivesLowerBound) {
  df::Random r(3);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(9, 2), 9);
}

// Bounds whose difference does not round back to the upper bound in float: a + (b - a) * 1 overshoots.
TEST(RandomFloat, ExtremeDrawsGiveTheBoundsExactly) {
  struct Case {
    float a, b;
  };
  // The pair 2.5, 0.2 is reversed: unlike integer ranges, float ones still span it, hence the min
  // and max below.
  for (Case c : {Case{-1.1f, 3.3f}, Case{-7.3f, 9.1f}, Case{2.5f, 0.2f}, Case{-0.7f, -0.2f}, Case{0, 1}}) {
    EXPECT_EQ(df::Random::between(c.a, c.b, 0u), c.a) << c.a << ".." << c.b;
    EXPECT_EQ(df::Random::between(c.a, c.b, 0xFFFFFFFFu), c.b) << c.a << ".." << c.b;
    for (std::uint32_t bits : {0x100u, 0x80000000u, 0xFFFFFE00u}) {
      float v = df::Random::between(c.a, c.b, bits);
      EXPECT_GE(v, std::min(c.a, c.b));
      EXPECT_LE(v, std::max(c.a, c.b));
    }
  }
}

// Seeds whose first draw is the generator's lowest and highest output: the bounds really come out.
TEST(RandomFloat, GeneratorReachesBothBounds) {
  df::Random low(12242825), high(4201671);
  EXPECT_EQ(low.range(-1.1f, 3.3f), -1.1f);
  EXPECT_EQ(high.range(-1.1f, 3.3f), 3.3f);
  // The range calls used up each seed's first draw, so value() needs a reseed to see it again.
  low.reseed(12242825);
  high.reseed(4201671);
  EXPECT_EQ(low.value(), 0.0f);
  EXPECT_EQ(high.value(), 1.0f);
}

TEST(RandomFloat, StaysInsideOverManyDraws) {
  df::Random r(11);
  for (int i = 0; i < 20000; ++i) {
    float v = r.range(-1.1f, 3.3f);
    ASSERT_GE(v, -1.1f);
    ASSERT_LE(v, 3.3f);
  }
}

TEST(RandomDraws, EveryCallCountsOneDraw) {
  df::Random r(5), twin(5);
  // Integer arguments cover a normal, an empty and a reversed range; the float calls include one
  // of zero width.
  r.range(0, 10);
  r.range(3, 3);
  r.range(8, 1);
  r.range(1.0f, 2.0f);
  r.range(2.0f, 2.0f);
  r.value();
  EXPECT_EQ(r.draws(), 6u);
  // The degenerate calls still moved the generator on.
  for (int i = 0; i < 6; ++i) twin.value();
  // Compares the seventh draw of each, which match only if every earlier call advanced the
  // generator equally.
  EXPECT_EQ(r.value(), twin.value());
}

}  // namespace
