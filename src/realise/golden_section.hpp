// Golden-section search for the maximum of a function of one variable.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/real.hpp"

namespace iir {

struct GoldenMaximum {
  Real value = 0;  // the largest value found
  Real at = 0;     // where it was found
};

// The bracket stops shrinking at this width relative to x0.
inline constexpr Real kGoldenRelativeTolerance = 1e-8L;
// Safety net: a bracket narrower than the spacing of representable numbers
// around it can no longer shrink.
inline constexpr int kMaxGoldenSteps = 400;
// A function that keeps rising towards the reach moves the bracket up by its
// own width per pass until the rise drowns in the rounding, which can take
// millions of passes. After this many passes the extension doubles each
// time, so the search reaches the flat top quickly.
inline constexpr int kLinearBracketPasses = 64;
inline constexpr int kMaxBracketPasses = 400;

// Searches [lo, hi] for the maximum of F to a bracket of x0·1e-8. When the
// maximum runs into an end of the bracket, the bracket is extended beyond
// that end by its own width and searched again, until it passes ±reach.
// With extend = false a single pass refines within [lo, hi] only.
template <class Function>
GoldenMaximum goldenSectionMaximum(const Function& F, Real x0, Real lo, Real hi, bool extend,
                                   Real reach) {
  const Real gamma = (std::sqrt(5.0L) - 1) / 2;
  const Real gamma2 = gamma * gamma;
  const Real tol = x0 * kGoldenRelativeTolerance;
  Real A = lo;
  Real B = hi;
  Real f2 = 0;
  Real x2Final = lo;
  for (int pass = 0; pass < (extend ? kMaxBracketPasses : 1); ++pass) {
    Real a = A;
    Real b = B;
    Real x1 = (b - a) * gamma + a;
    Real f1 = F(x1);
    Real x2 = x1;
    int step = 0;
    do {
      if (x1 != a) {
        x2 = x1;
        f2 = f1;
        x1 = (b - a) * gamma2 + a;
        f1 = F(x1);
      } else {
        x1 = x2;
        f1 = f2;
        x2 = (b - a) * gamma + a;
        f2 = F(x2);
      }
      if (f2 > f1) {
        a = x1;
      } else {
        b = x2;
      }
    } while (!(b - a < tol) && ++step < kMaxGoldenSteps);
    x2Final = x2;
    const Real growth = pass < kLinearBracketPasses
                            ? 1
                            : std::ldexp(1.0L, std::min(pass - kLinearBracketPasses + 1, 64));
    if (a == A) {
      const Real newA = a - (B - a) * growth;
      B = b;
      A = newA;
    } else if (b == B) {
      const Real newB = b + (b - A) * growth;
      A = a;
      B = newB;
    } else {
      break;
    }
    // Beyond the reach there is nothing left to find (a function that is
    // flat everywhere would extend forever).
    if (A < -reach || B > reach) break;
  }
  return {f2, x2Final};
}

}  // namespace iir
