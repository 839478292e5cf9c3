#pragma once
// A closed range of whole numbers that a setting keeps to. Settings are
// described once with their range; what stores, checks or draws them takes
// the bounds from that description.
#include <algorithm>

namespace tavrin {

struct IntRange {
  int min = 0;
  int max = 0;

  constexpr bool Contains(long long value) const { return value >= min && value <= max; }
  constexpr int Clamp(int value) const { return std::clamp(value, min, max); }
  friend constexpr bool operator==(const IntRange&, const IntRange&) = default;
};

}  // namespace tavrin
