// Sums of counts read from files, which may hold any number.
#pragma once

#include <limits>

namespace sorvane::moteur {

// a + b held at the bounds of long long instead of overflowing.
inline long long somme_bornee(long long a, long long b) {
  constexpr long long max = std::numeric_limits<long long>::max();
  constexpr long long min = std::numeric_limits<long long>::min();
  if (b > 0 && a > max - b) return max;
  if (b < 0 && a < min - b) return min;
  return a + b;
}

}  // namespace sorvane::moteur
