// An evaluation of a designed cascade that owes nothing to the engine's own:
// every section's squared magnitude formed in binary128, with cos ω taken as
// cos²(ω/2) − sin²(ω/2) so that 1 − cos ω keeps its digits next to z = 1.
// The design tests and the design fuzz target measure masks with it.
#pragma once

#include <cmath>
#include <numbers>

#include "design/filter_record.hpp"

namespace iir::testing {

using Quad = __float128;

// |c0 + c1·x + c2·x²|² at x = z⁻¹ = xr + j·xi.
inline Quad polynomialSquared(Real c0, Real c1, Real c2, Quad xr, Quad xi) {
  const Quad x2r = xr * xr - xi * xi, x2i = 2 * xr * xi;
  const Quad re = static_cast<Quad>(c0) + static_cast<Quad>(c1) * xr + static_cast<Quad>(c2) * x2r;
  const Quad im = static_cast<Quad>(c1) * xi + static_cast<Quad>(c2) * x2i;
  return re * re + im * im;
}

// |H|² of the record's digital sections 0..lastSection at f, a fraction of
// the Nyquist frequency.
inline Quad squaredGain(const FilterRecord& r, Real f) {
  const Real half = std::numbers::pi_v<Real> * f / 2;
  const Quad s = std::sin(half), c = std::cos(half);
  const Quad xr = c * c - s * s, xi = -2 * s * c;
  Quad gain = 1;
  for (int i = 0; i <= r.lastSection; ++i) {
    const Sextet& q = r.sections[static_cast<std::size_t>(i)];
    gain *= polynomialSquared(q[kNum2], q[kNum1], q[kNum0], xr, xi) /
            polynomialSquared(q[kDen2], q[kDen1], q[kDen0], xr, xi);
  }
  return gain;
}

}  // namespace iir::testing
