#pragma once
// The one seeded random source of the game. Every random draw goes through it,
// so a headless run with the same seed and input repeats exactly.
#include <cstdint>

namespace engine {

class Random {
 public:
  // Reseeds the global source.
  static void Seed(uint64_t seed);
  // Whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float Value();

 private:
  static uint64_t Next();
  static uint64_t state_;
};

}  // namespace engine
