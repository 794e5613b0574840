// Elliptic (Cauer) approximation: equiripple pass band up to √k and stop band
// from 1/√k, the prototype evaluated through the nome q of the modulus k and
// truncated theta-function series.
//
// Order: N ≥ ln(16·D)/ln(1/q). With Λ = ln((10^(Ap/20) + 1)/(10^(Ap/20) − 1))/(2N)
// the real pole is σ0 = |2·q^¼·Σ(−1)^m q^(m(m+1)) sinh((2m+1)Λ) /
// (1 + 2·Σ(−1)^m q^(m²) cosh(2mΛ))|, and the zero parameters Ω_i follow from
// the same ratio of series in the angle π·μ/N.
#include <cmath>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

namespace {

// Five terms m = start..start + 4 of one of the four theta series, signs
// alternating with m (+ for even m):
//   1: q^(m(m+1))·sinh((2m+1)x)      2: q^(m²)·cosh(2m·x)
//   3: q^(m(m+1))·sin((2m+1)πx/N)    4: q^(m²)·cos(2m·πx/N)
Real thetaSeries(int start, int kind, Real x, Real q, int N) {
  Real sum = 0.0L;
  for (int m = start; m <= start + 4; ++m) {
    const Real sign = m % 2 == 0 ? 1.0L : -1.0L;
    Real term = 0.0L;
    switch (kind) {
      case 1:
        term = Power(q, static_cast<Real>(m * (m + 1))) * Sinh(static_cast<Real>(2 * m + 1) * x);
        break;
      case 2:
        term = Power(q, static_cast<Real>(m * m)) * Cosh(static_cast<Real>(2 * m) * x);
        break;
      case 3:
        term = Power(q, static_cast<Real>(m * (m + 1))) *
               std::sin((static_cast<Real>(2 * m + 1) * kPi * x) / static_cast<Real>(N));
        break;
      default:
        term = Power(q, static_cast<Real>(m * m)) *
               std::cos((static_cast<Real>(2 * m) * kPi * x) / static_cast<Real>(N));
        break;
    }
    sum += sign * term;
  }
  return sum;
}

}  // namespace

Real ellipticFirstNome(Real k) {
  const Real kComplement = std::sqrt(1.0L - k * k);
  return ((1.0L - std::sqrt(kComplement)) * 0.5L) / (std::sqrt(kComplement) + 1.0L);
}

Real ellipticNome(Real k) {
  const Real q0 = ellipticFirstNome(k);
  return ((Power(q0, 5.0L) * 2.0L + q0) + Power(q0, 9.0L) * 15.0L) + Power(q0, 13.0L) * 150.0L;
}

Real ellipticRealOrder(Real k, Real D) {
  return std::log(D * 16.0L) / std::log(1.0L / ellipticNome(k));
}

void EllipticFilter::DesignPrototype(Real k, Real D, Real& B) {
  const Real q = ellipticNome(k);
  const int N = chooseOrder(std::log(D * 16.0L) / std::log(1.0L / q), filterType);
  if (N == 0) {
    refuseOrder();
    return;
  }
  order = static_cast<std::int8_t>(N);
  const Real realN = static_cast<Real>(N);

  const Real lambda =
      std::log((Power(10.0L, 0.05L * ap) + 1.0L) / (Power(10.0L, 0.05L * ap) - 1.0L)) / 2.0L /
      realN;
  const Real quarterNome = Power(q, 0.25L);
  const Real sigma0 = std::fabs((quarterNome * 2.0L * thetaSeries(0, 1, lambda, q, N)) /
                                (thetaSeries(1, 2, lambda, q, N) * 2.0L + 1.0L));
  const Real W = std::sqrt((sigma0 * sigma0 * k + 1.0L) * (sigma0 * sigma0 / k + 1.0L));

  const int M = N / 2;
  lastSection = static_cast<std::int8_t>(M);
  // Slot M accumulates σ0·Π(den0_i/num0_i): unit gain at zero frequency for odd N.
  sections[M][kNum0] = 1.0L;
  for (int i = 0; i < M; ++i) {
    const Real mu = N % 2 == 1 ? static_cast<Real>(i + 1) : static_cast<Real>(i) + 0.5L;
    const Real omega = (quarterNome * 2.0L * thetaSeries(0, 3, mu, q, N)) /
                       (thetaSeries(1, 4, mu, q, N) * 2.0L + 1.0L);
    const Real V = std::sqrt((1.0L - omega * omega * k) * (1.0L - omega * omega / k));
    Sextet& pair = sections[i];
    // Zeros ±j/Ω_i; poles from σ0, V_i, Ω_i and W.
    pair[kNum0] = 1.0L / (omega * omega);
    const Real spread = (sigma0 * omega) * (sigma0 * omega) + 1.0L;
    const Real re = sigma0 * V;
    const Real im = omega * W;
    pair[kDen0] = (re * re + im * im) / (spread * spread);
    pair[kDen1] = (sigma0 * 2.0L * V) / spread;
    sections[M][kNum0] = (sections[M][kNum0] * pair[kDen0]) / pair[kNum0];
    pair[kNum2] = 1.0L;
    pair[kDen2] = 1.0L;
  }
  if (N % 2 == 1) {
    Sextet& odd = sections[M];
    odd[kNum0] = odd[kNum0] * sigma0;
    odd[kDen1] = 1.0L;
    odd[kDen0] = sigma0;
    lastPair = static_cast<std::int8_t>(M - 1);
  } else {
    lastSection = static_cast<std::int8_t>(M - 1);
    lastPair = lastSection;
  }

  // The prototype's pass-band edge is at √k, not 1.
  if (keepsPrototypeAxis(filterType)) {
    B = B / std::sqrt(k);
  } else {
    B = B * std::sqrt(k);
  }
}

void EllipticFilter::TransformPrototype(Real B, Real C) { transformWithZeros(*this, B, C); }

}  // namespace iir
