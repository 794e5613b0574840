// Butterworth approximation: |H(jp)|² = 1/(1 + p^(2N)), poles on the unit
// circle, half-power frequency at p = 1.
//
// The order follows from ε² = 10^(Ap/10) − 1 and the stop-band requirement
// ε²·(1/k)^(2N) ≥ 10^(Aa/10) − 1:  N ≥ ln D / (2·ln(1/k)).
#include <cmath>
#include <utility>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

Real butterworthRealOrder(Real k, Real D) { return std::log(D) / (std::log(1.0L / k) * 2.0L); }

AnaloguePrototype butterworthPrototype(AnaloguePrototype p) {
  const FilterType type = p.spec.type;
  const int N = chooseOrder(butterworthRealOrder(p.scales.k, p.scales.D), type);
  if (N == 0) return refusedPrototype(std::move(p), Refusal::kOrder);
  p.order = static_cast<std::int8_t>(N);
  Real& B = p.scales.B;
  auto& sections = p.sections;

  // The pass-band edge of the half-power-normalised prototype lies at
  // g = ε^(1/N); moving B there leaves exactly Ap at the pass-band edge.
  const Real g = Power(Power(10.0L, 0.1L * p.spec.ap) - 1.0L, 1.0L / static_cast<Real>(2 * N));
  if (keepsPrototypeAxis(type)) {
    B = B / g;
  } else {
    B = B * g;
  }

  // Pole pairs −cos θ ± j·sin θ give the sections p² − 2·cos θ·p + 1; the
  // best-damped pair comes first, the real pole −1 of odd orders last.
  p.lastSection = static_cast<std::int8_t>(N / 2);
  if (N % 2 == 1) {
    Sextet& odd = sections[N / 2];
    odd[kNum0] = 1.0L;
    odd[kDen0] = 1.0L;
    odd[kDen1] = 1.0L;
    for (int j = N / 2 + 2; j <= N; ++j) {
      Sextet& pair = sections[N - j];
      pair[kNum0] = 1.0L;
      pair[kDen0] = 1.0L;
      pair[kDen2] = 1.0L;
      pair[kDen1] = -2.0L * std::cos((static_cast<Real>(j - 1) * kPi) / static_cast<Real>(N));
    }
    p.lastPair = static_cast<std::int8_t>(p.lastSection - 1);
  } else {
    p.lastSection = static_cast<std::int8_t>(p.lastSection - 1);
    for (int j = N / 2 + 1; j <= N; ++j) {
      Sextet& pair = sections[N - j];
      pair[kNum0] = 1.0L;
      pair[kDen0] = 1.0L;
      pair[kDen2] = 1.0L;
      pair[kDen1] =
          -2.0L * std::cos((static_cast<Real>(2 * j - 1) * kPi) / static_cast<Real>(2 * N));
    }
    p.lastPair = p.lastSection;
  }
  return p;
}

}  // namespace iir
