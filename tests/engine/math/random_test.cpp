/*
 * Checks a seeded generator from three sides: exact outputs for fixed seeds, bounds and spread of
 * the ranges, and the geometry of sampled points. All tests but the last seed their own generator,
 * so a failure repeats from run to run. Draws within a test come from one stream, so adding,
 * dropping or reordering a call changes the numbers that later checks see.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace eng {
namespace {

// Pinned outputs: the sequences are a contract (seeded levels and replays depend on them). They
// were cross-checked against an independent implementation of xoshiro256** / splitmix64.
TEST(Random, SequencesArePinnedForASeed) {
  Random r(42);
  EXPECT_EQ(r.NextU64(), 0x15780b2e0c2ec716ull);
  EXPECT_EQ(r.NextU64(), 0x6104d9866d113a7eull);
  EXPECT_EQ(r.NextU64(), 0xae17533239e499a1ull);
  r.Seed(0);
  EXPECT_EQ(r.NextU64(), 0x99ec5f36cb75f2b4ull);
  EXPECT_EQ(r.NextU64(), 0xbf6e1f784956452aull);

  // Seeding again restarts the stream, so this block does not depend on what was drawn above.
  r.Seed(42);
  // The first output for seed 42 is about 0.0839 of the 64-bit span; times the width 200 that is
  // 16.8, cut to 16, and -100 + 16 gives -84.
  const std::vector<int> ints = {-84, -25, 36, 84, 98, 53, 43, 70};
  for (int expected : ints) EXPECT_EQ(r.Range(-100, 100), expected);
  r.Seed(7);
  for (int expected : {861469430, -950256235, 1458688840, 2066298994})
    EXPECT_EQ(r.Range(INT_MIN, INT_MAX), expected);
  r.Seed(42);
  for (float expected :
       {0.08386296778917313f, 0.37898024916648865f, 0.6800434589385986f, 0.9246929883956909f}) {
    EXPECT_EQ(r.Value(), expected);
  }
}

TEST(Random, SameSeedSameStreamDifferentSeedDifferentStream) {
  Random a(123), b(123), c(124);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const float va = a.Range(-5.0f, 5.0f);
    EXPECT_EQ(va, b.Range(-5.0f, 5.0f));
    differs |= va != c.Range(-5.0f, 5.0f);
    // Mixing in sphere samples also shows, on the next pass, that both generators used up equally
    // many draws.
    EXPECT_EQ(a.InsideUnitSphere(), b.InsideUnitSphere());
  }
  EXPECT_TRUE(differs);
}

TEST(Random, IntRangeExcludesMaxAndCoversEveryValue) {
  Random r(1);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    const int v = r.Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);
    ++counts[v + 3];
  }
  for (int n : counts) {
    // 60000 draws over six values average 10000 each; the standard deviation is about 91, so 1000
    // either way is generous.
    EXPECT_GT(n, 9000);
    EXPECT_LT(n, 11000);
  }
  EXPECT_EQ(r.Range(0, 1), 0);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, -3), 5);
  EXPECT_EQ(r.Range(INT_MAX, INT_MIN), INT_MAX);
  EXPECT_EQ(r.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangesIncludeBothEnds) {
  Random r(2);
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 100000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float w = r.Range(2.0f, 1.0f);  // either order
    ASSERT_GE(w, 1.0f);
    ASSERT_LE(w, 2.0f);
    // The width, twice FLT_MAX, overflows a float to infinity, so a plain max - min would fail
    // here.
    const float x = r.Range(-FLT_MAX, FLT_MAX);
    ASSERT_TRUE(std::isfinite(x));
  }
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1.0f - 1e-4f);
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  EXPECT_TRUE(std::isnan(r.Range(std::nanf(""), 1.0f)));
}

TEST(Random, GeometricSamples) {
  Random r(3);
  glm::vec3 sum(0.0f);
  for (int i = 0; i < 20000; ++i) {
    const glm::vec3 in = r.InsideUnitSphere();
    ASSERT_LE(glm::dot(in, in), 1.0f);
    const glm::vec3 on = r.OnUnitSphere();
    ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
    // The mean of 20000 random unit vectors has a length of about 1 / sqrt(20000) = 0.007.
    sum += on;
    const glm::vec2 disc = r.InsideUnitCircle();
    ASSERT_LE(glm::dot(disc, disc), 1.0f);
  }
  // Directions are spread evenly: their mean is near the centre.
  EXPECT_LT(glm::length(sum / 20000.0f), 0.03f);
}

TEST(Random, SharedIsOneInstance) {
  EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

}  // namespace
}  // namespace eng
