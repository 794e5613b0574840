// Butterworth approximation: |H(jp)|² = 1/(1 + p^(2N)), poles on the unit
// circle, half-power frequency at p = 1.
//
// The order follows from ε² = 10^(Ap/10) − 1 and the stop-band requirement
// ε²·(1/k)^(2N) ≥ 10^(Aa/10) − 1:  N ≥ ln D / (2·ln(1/k)).
#include <cmath>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

Real butterworthRealOrder(Real k, Real D) { return std::log(D) / (std::log(1.0L / k) * 2.0L); }

void ButterworthFilter::DesignPrototype(Real k, Real D, Real& B) {
  const int N = chooseOrder(butterworthRealOrder(k, D), filterType);
  if (N == 0) {
    refuseOrder();
    return;
  }
  order = static_cast<std::int8_t>(N);

  // The pass-band edge of the half-power-normalised prototype lies at
  // g = ε^(1/N); moving B there leaves exactly Ap at the pass-band edge.
  const Real g = Power(Power(10.0L, 0.1L * ap) - 1.0L, 1.0L / static_cast<Real>(2 * N));
  if (keepsPrototypeAxis(filterType)) {
    B = B / g;
  } else {
    B = B * g;
  }

  // Pole pairs −cos θ ± j·sin θ give the sections p² − 2·cos θ·p + 1; the
  // best-damped pair comes first, the real pole −1 of odd orders last.
  lastSection = static_cast<std::int8_t>(N / 2);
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
    lastPair = static_cast<std::int8_t>(lastSection - 1);
  } else {
    lastSection = static_cast<std::int8_t>(lastSection - 1);
    for (int j = N / 2 + 1; j <= N; ++j) {
      Sextet& pair = sections[N - j];
      pair[kNum0] = 1.0L;
      pair[kDen0] = 1.0L;
      pair[kDen2] = 1.0L;
      pair[kDen1] =
          -2.0L * std::cos((static_cast<Real>(2 * j - 1) * kPi) / static_cast<Real>(2 * N));
    }
    lastPair = lastSection;
  }
}

void ButterworthFilter::TransformPrototype(Real B, Real C) { transformAllPole(*this, B, C); }

}  // namespace iir
