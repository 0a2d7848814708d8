// Seedable pseudo-random numbers that repeat exactly for a seed on every machine and build.
//
// The generator is xoshiro256** seeded through splitmix64, and every method below uses a fixed
// algorithm of our own on top of it (no standard-library distributions, whose output differs
// between library versions, and no transcendental math functions, whose last bits differ between
// platforms). Float results use only correctly rounded floating-point operations, so they are
// bit-identical everywhere too. The exact sequences are part of the contract: changing any algorithm here
// changes every seeded level and replay, so treat it as a data format change.
//
// Not thread-safe: give each thread its own Random.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed);
  void Seed(uint64_t seed);

  // The raw 64-bit stream.
  uint64_t NextU64();

  // Uniform integer in [minInclusive, maxExclusive); maxExclusive <= minInclusive returns
  // minInclusive. Every range, up to INT_MIN..INT_MAX, is handled without overflow or bias.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float between the bounds, both included (either order). NaN bounds give NaN.
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included, in steps of 1 / (2^24 - 1).
  float Value();

  // Uniform point in the unit ball (length <= 1).
  glm::vec3 InsideUnitSphere();
  // Uniform direction (length 1 to float precision).
  glm::vec3 OnUnitSphere();
  // Uniform point in the unit disc (length <= 1).
  glm::vec2 InsideUnitCircle();

  // A process-wide generator for gameplay code that doesn't care about repeatability. Seeded
  // differently on each run; call Shared().Seed(x) for a repeatable run. Main thread only.
  static Random& Shared();

 private:
  uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }
  uint32_t Bits24() { return static_cast<uint32_t>(NextU64() >> 40); }
  float SignedUnit();  // uniform in [-1, 1]

  uint64_t s_[4];
};

}  // namespace eng
