// The real type of all design arithmetic and the constants that go with it.
#pragma once

#include <limits>

namespace iir {

// x87 extended precision: a 64-bit significand. The designs, their reports
// and the quantised words depend on it to the last bit.
using Real = long double;
static_assert(std::numeric_limits<Real>::digits == 64,
              "the design arithmetic needs the 80-bit extended format");

// π to extended precision (the nearest extended value).
inline constexpr Real kPi = 3.14159265358979323846264338327950288L;

}  // namespace iir
