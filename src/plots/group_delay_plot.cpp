// Group delay of C(z) = c0 + c1·z⁻¹ + c2·z⁻², from the derivative of the
// polynomial rather than by differencing a phase:
//
//   τ_C(w) = −d/dw arg C(e^jw) = Re[ Σ k·c_k·e^(−jkw) / Σ c_k·e^(−jkw) ].
//
// Writing C(e^jw) = e^(−jw)·(A + jB) with A = (c0 + c2)·cos w + c1 and
// B = (c0 − c2)·sin w, this is 1 − (A·B' − B·A')/(A² + B²), where
//
//   A·B' − B·A' = (c0 − c2)·[(c0 + c2) + c1·cos w],
//
// a real expression with no cancellation of complex parts.
//
// A polynomial whose coefficients read the same backwards, up to one sign for
// all (after its leading zeros, each a delay of one sample), has linear phase:
// its delay is half its degree at every frequency, also at its roots on the
// unit circle, where the phase jumps by π and the fraction above is 0/0. The
// numerators of most designs are of this kind (their zeros lie on the unit
// circle), and quantisation keeps the symmetry, since equal coefficients
// round alike.
#include "plots/group_delay_plot.hpp"

#include <cmath>
#include <limits>

#include "design/numeric.hpp"

namespace iir::plots {

Real polynomialDelay(const Polynomial& c, Real w) {
  int first = 0;
  while (first < 3 && c[first] == 0) ++first;
  if (first == 3) return std::numeric_limits<Real>::quiet_NaN();  // C ≡ 0: no phase at all
  int last = 2;
  while (c[last] == 0) --last;
  bool symmetric = true;
  bool antisymmetric = true;
  for (int i = 0; first + i <= last; ++i) {
    symmetric = symmetric && c[first + i] == c[last - i];
    antisymmetric = antisymmetric && c[first + i] == -c[last - i];
  }
  if (symmetric || antisymmetric) return first + (last - first) / 2.0L;

  const Real top = (c[0] - c[2]) * ((c[0] + c[2]) + c[1] * std::cos(w));
  if (top == 0) return 1;
  const UnitCircleValue v = onUnitCircle(c, w);
  if (v.vanishes) return std::numeric_limits<Real>::quiet_NaN();
  return 1 - top / (v.A * v.A + v.B * v.B);
}

FrequencyCurve groupDelayCurve(const std::vector<SectionPolynomials>& cascade,
                               const std::vector<Real>& frequency) {
  FrequencyCurve curve;
  curve.frequency = frequency;
  curve.value.reserve(frequency.size());
  for (Real f : frequency) {
    const Real w = f * kPi;
    Real delay = 0;
    for (const SectionPolynomials& s : cascade)
      delay += polynomialDelay(s.num, w) - polynomialDelay(s.den, w);
    curve.value.push_back(delay);
  }
  return curve;
}

}  // namespace iir::plots
