#pragma once
// What the sound tests read off a buffer of samples, at the rate the game mixes at.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::test {

inline constexpr int kRate = 48000;

// The largest magnitude among samples [from, to).
inline float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

}  // namespace engine::test
