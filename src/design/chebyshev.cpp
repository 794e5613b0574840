// Chebyshev approximation: |H(jp)|² = 1/(1 + ε²·T_N(p)²), equiripple in the
// pass band |p| ≤ 1.
//
// Order: ε²·T_N(1/k)² ≥ 10^(Aa/10) − 1 gives N ≥ arccosh(√D)/arccosh(1/k).
// Poles: −sinh v·sin θ ± j·cosh v·cos θ with v = arcsinh(1/ε)/N.
#include <cmath>
#include <utility>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

Real chebyshevRealOrder(Real k, Real D) { return ArcCosh(std::sqrt(D)) / ArcCosh(1.0L / k); }

AnaloguePrototype chebyshevPrototype(AnaloguePrototype p) {
  const int N = chooseOrder(chebyshevRealOrder(p.scales.k, p.scales.D), p.spec.type);
  if (N == 0) return refusedPrototype(std::move(p), Refusal::kOrder);
  p.order = static_cast<std::int8_t>(N);
  auto& sections = p.sections;

  const Real v =
      ArcSinh(1.0L / std::sqrt(Power(10.0L, 0.1L * p.spec.ap) - 1.0L)) / static_cast<Real>(N);
  const Real sh = Sinh(v);
  const Real ch = Cosh(v);

  // Slot 0 holds the pair nearest the imaginary axis; damping grows upwards.
  p.lastSection = static_cast<std::int8_t>(N / 2);
  const int firstIndex = N % 2 == 1 ? 2 : 1;
  for (int m = N / 2 + firstIndex; m <= N; ++m) {
    Sextet& pair = sections[N - m];
    pair[kNum0] = 1.0L;
    pair[kDen2] = 1.0L;
    const Real theta = (static_cast<Real>(2 * m - 1) * kPi) / static_cast<Real>(2 * N);
    const Real x = std::sin(theta) * sh;
    const Real y = std::cos(theta) * ch;
    pair[kDen0] = x * x + y * y;
    pair[kDen1] = x * 2.0L;
  }
  if (N % 2 == 1) {
    Sextet& odd = sections[N / 2];
    odd[kNum0] = 1.0L;
    odd[kDen1] = 1.0L;
    odd[kDen0] = sh;
    p.lastPair = static_cast<std::int8_t>(p.lastSection - 1);
  } else {
    p.lastSection = static_cast<std::int8_t>(p.lastSection - 1);
    p.lastPair = p.lastSection;
  }
  return p;
}

}  // namespace iir
