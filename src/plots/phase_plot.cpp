// The phase of a cascade on the unit circle, z = e^jw, from two sources that
// each do one thing well.
//
// Its value modulo 2π, from the coefficients: for C = c0 + c1·z⁻¹ + c2·z⁻²,
//
//   C(e^jw) = e^(−jw) · [ (c0 + c2)·cos w + c1  +  j·(c0 − c2)·sin w ],
//
// and every section has as many numerator as denominator factors, so the
// e^(−jw) cancel in arg H = Σ (arg num − arg den): the bracket's angles alone
// give arg H to the rounding of a few terms, even next to a multiple root.
//
// Its branch, from the roots: C = c·z⁻ᵏ·Π (1 − r·z⁻¹), and along w from 0
// each factor's phase is continuous and known in closed form,
//
//   |r| ≤ 1:  arg(1 − r·e^(−jw))
//   |r| > 1:  arg(−r) − w + arg(1 − e^(jw)/r),  as 1 − r·e^(−jw) = −r·e^(−jw)·(1 − e^(jw)/r),
//
// with principal values throughout, since the real part of 1 − ρ·e^(±jw)
// is positive for |ρ| < 1. That sum is the unwrapped phase itself, however
// fast a pole close to the circle turns it between two points of the grid;
// it only has to be right to well within π to choose the multiple of 2π. A
// zero on the circle makes the phase jump by π where it lies, and a zero of
// multiplicity m by mπ.
//
// Unwrapped as every engineer's tool does: the curve starts from the
// principal value at its first defined point, and no step between two
// neighbouring points exceeds π. The whole turns of a multiple zero (and of
// a pole that turns the phase by more than π between two points) are taken
// out of its step, which otherwise would throw the rest of the curve several
// π away and stretch the page's scale over them.
#include "plots/phase_plot.hpp"

#include <cmath>
#include <limits>

#include "design/numeric.hpp"

namespace iir::plots {

namespace {

// |r|² within this of 1 is a root on the circle, as the symmetric numerators
// of most designs have them (up to the rounding of the root): it is always
// taken as inside, so that every such zero turns the phase the same way, by
// +π. A root truly outside by so little turns it by −π within a band far
// narrower than any grid step, and either reading is as good.
constexpr Real kOnCircle = 1e-12L;

// C(z⁻¹) as c·z⁻ᵏ·Π (1 − r·z⁻¹).
struct Factored {
  int delay = 0;          // k: leading zero coefficients
  bool negative = false;  // sign of c, the first non-zero coefficient
  std::vector<Root> roots;
};

Factored factored(const Polynomial& c) {
  Factored f;
  int first = 0;
  while (first < 3 && c[first] == 0) ++first;
  if (first == 3) return f;
  int last = 2;
  while (c[last] == 0) --last;
  f.delay = first;
  f.negative = c[first] < 0;
  // The roots in z of c_first·z^m + … + c_last, m = last − first.
  Polynomial shifted{};
  const int m = last - first;
  for (int i = 0; i <= m; ++i) shifted[static_cast<std::size_t>(2 - m + i)] = c[first + i];
  f.roots = polynomialRoots(shifted);
  return f;
}

// The continuous phase of C(e^jw) along w from 0 (see above).
Real continuousPhase(const Factored& f, Real w) {
  Real phase = (f.negative ? kPi : 0) - f.delay * w;
  const Real cw = std::cos(w), sw = std::sin(w);
  for (const Root& r : f.roots) {
    const Real size = r.re * r.re + r.im * r.im;
    if (size <= 1 + kOnCircle) {
      // 1 − r·e^(−jw)
      phase += std::atan2(r.re * sw - r.im * cw, 1 - (r.re * cw + r.im * sw));
    } else {
      // 1 − s·e^(jw), s = 1/r
      const Real sre = r.re / size, sim = -r.im / size;
      phase += std::atan2(-r.im, -r.re) - w +
               std::atan2(-(sre * sw + sim * cw), 1 - (sre * cw - sim * sw));
    }
  }
  return phase;
}

// A step d between neighbouring points less its whole turns: in (−π, π],
// where a step of π, the mark of a single zero on the circle, stays +π even
// when the continuation carries it a rounding error beyond.
Real stepWithoutTurns(Real d) {
  constexpr Real kSlack = 1e-9L;
  const Real twoPi = 2 * kPi;
  return d - twoPi * std::ceil((d - kPi - kSlack) / twoPi);
}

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

  std::vector<Factored> num, den;
  for (const SectionPolynomials& s : cascade) {
    num.push_back(factored(s.num));
    den.push_back(factored(s.den));
  }
  auto continuous = [&](Real w) {
    Real phase = 0;
    for (std::size_t i = 0; i < cascade.size(); ++i)
      phase += continuousPhase(num[i], w) - continuousPhase(den[i], w);
    return phase;
  };
  bool started = false;
  Real shift = 0;
  Real last = 0;  // the value at the previous defined point
  for (Real f : frequency) {
    const Real w = f * kPi;
    Real principal = 0;
    bool defined = true;
    for (const SectionPolynomials& s : cascade) {
      const UnitCircleValue n = onUnitCircle(s.num, w);
      const UnitCircleValue d = onUnitCircle(s.den, w);
      // On a root of either the phase is undefined.
      defined = defined && !n.vanishes && !d.vanishes;
      principal += std::atan2(n.B, n.A) - std::atan2(d.B, d.A);
    }
    if (!defined) {
      curve.value.push_back(std::numeric_limits<Real>::quiet_NaN());
      continue;
    }
    const Real along = continuous(w);
    if (!started) shift = wrapToPi(principal) - along;
    // The branch of the continuation, its value exactly on the principal
    // value's grid of 2π, then the step from the last point without turns.
    Real value =
        principal + 2 * kPi * std::nearbyint((along + shift - principal) / (2 * kPi));
    if (started) {
      const Real step = value - last;
      const Real kept = stepWithoutTurns(step);
      if (kept != step) {
        const Real turns = std::nearbyint((step - kept) / (2 * kPi));
        value -= 2 * kPi * turns;
        shift -= 2 * kPi * turns;
      }
    }
    started = true;
    last = value;
    curve.value.push_back(value);
  }
  return curve;
}

}  // namespace iir::plots
