#include "engine/math/random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace eng {
namespace {

constexpr uint32_t kMax24 = (1u << 24) - 1;

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(uint64_t seed) {
  Seed(seed);
}

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (uint64_t& s : s_) s = SplitMix64(x);
  // splitmix64 is a bijection, so four consecutive outputs are never all zero; stay safe anyway.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint64_t Random::NextU64() {
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // span is in [1, 2^32 - 1]. Multiply-shift with rejection (Lemire), using only 64-bit products.
  const uint32_t span =
      static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(minInclusive));
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
  return static_cast<float>(Bits24()) / static_cast<float>(kMax24);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (std::isnan(minInclusive) || std::isnan(maxInclusive)) return std::nanf("");
  const uint32_t k = Bits24();
  if (k == 0) return minInclusive;
  if (k == kMax24) return maxInclusive;
  const double t = static_cast<double>(k) / kMax24;
  const double lo = minInclusive, hi = maxInclusive;
  // One explicit fused operation: the same rounding on every machine, whatever the compiler fuses.
  double v = std::fma(hi - lo, t, lo);
  const double low = std::fmin(lo, hi), high = std::fmax(lo, hi);
  if (v < low) v = low;
  if (v > high) v = high;
  if (std::isnan(v)) v = lo;  // inf - inf
  return static_cast<float>(v);
}

float Random::SignedUnit() {
  // (2k - (2^24 - 1)) is an odd integer of at most 24 bits: exact in float, then one division.
  const int32_t n = 2 * static_cast<int32_t>(Bits24()) - static_cast<int32_t>(kMax24);
  return static_cast<float>(n) / static_cast<float>(kMax24);
}

glm::vec3 Random::InsideUnitSphere() {
  while (true) {
    const float x = SignedUnit(), y = SignedUnit(), z = SignedUnit();
    // Squares of floats are exact in double, so fused or not, this sum rounds the same everywhere.
    const double len2 = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (len2 <= 1.0) return {x, y, z};
  }
}

glm::vec3 Random::OnUnitSphere() {
  while (true) {
    const float x = SignedUnit(), y = SignedUnit(), z = SignedUnit();
    const double len2 = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    if (len2 <= 1.0 && len2 > 1e-6) {
      const double len = std::sqrt(len2);
      return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
    }
  }
}

glm::vec2 Random::InsideUnitCircle() {
  while (true) {
    const float x = SignedUnit(), y = SignedUnit();
    const double len2 = static_cast<double>(x) * x + static_cast<double>(y) * y;
    if (len2 <= 1.0) return {x, y};
  }
}

Random& Random::Shared() {
  static Random shared([] {
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device device;
      seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
      // No entropy source: the clock alone will do for gameplay variety.
    }
    return seed;
  }());
  return shared;
}

}  // namespace eng
