// The phase of c0 + c1·z⁻¹ + c2·z⁻² on the unit circle, z = e^jw:
//
//   C(e^jw) = e^(−jw) · [ (c0 + c2)·cos w + c1  +  j·(c0 − c2)·sin w ],
//
// so arg C = atan2((c0 − c2)·sin w, (c0 + c2)·cos w + c1) − w. Every section
// has as many numerator as denominator factors, so the −w terms cancel in
// arg H = Σ (arg num − arg den), and the bracket's angle is all that is
// tracked. Each factor changes slowly except near its own roots, so it is
// unwrapped on its own: the sum of the factors then stays continuous where
// steep phases of several sections add up to more than π between two
// neighbouring frequencies.
#include "plots/phase_plot.hpp"

#include <cmath>
#include <limits>

#include "design/numeric.hpp"

namespace iir::plots {

namespace {

// d reduced to (−π, π] by a multiple of 2π.
Real wrapToPi(Real d) {
  const Real twoPi = 2 * kPi;
  d -= twoPi * std::nearbyint(d / twoPi);
  if (d <= -kPi) d += twoPi;
  return d;
}

}  // namespace

FrequencyCurve phaseCurve(const std::vector<SectionPolynomials>& cascade,
                          const std::vector<Real>& frequency) {
  FrequencyCurve curve;
  curve.frequency = frequency;
  curve.value.reserve(frequency.size());

  // Per factor (numerators and denominators of each section in turn): its
  // principal angle at the last frequency where it was defined, and its
  // unwrapped angle there.
  struct Factor {
    bool seen = false;
    Real principal = 0;
    Real unwrapped = 0;
  };
  std::vector<Factor> factors(2 * cascade.size());
  bool started = false;
  Real shift = 0;
  for (Real f : frequency) {
    const Real w = f * kPi;
    Real phase = 0;
    bool defined = true;
    for (std::size_t i = 0; i < cascade.size(); ++i) {
      for (int part = 0; part < 2; ++part) {
        Factor& factor = factors[2 * i + static_cast<std::size_t>(part)];
        const UnitCircleValue v = onUnitCircle(part == 0 ? cascade[i].num : cascade[i].den, w);
        // On a root the angle is undefined; the next frequency is then
        // reached from the last one where it was defined.
        if (v.vanishes) {
          defined = false;
          continue;
        }
        const Real angle = std::atan2(v.B, v.A);
        factor.unwrapped = factor.seen ? factor.unwrapped + wrapToPi(angle - factor.principal)
                                       : angle;
        factor.principal = angle;
        factor.seen = true;
        phase += part == 0 ? factor.unwrapped : -factor.unwrapped;
      }
    }
    if (!defined) {
      curve.value.push_back(std::numeric_limits<Real>::quiet_NaN());
      continue;
    }
    if (!started) shift = wrapToPi(phase) - phase;
    started = true;
    curve.value.push_back(phase + shift);
  }
  return curve;
}

}  // namespace iir::plots
