// Elliptic (Cauer) approximation: equiripple pass band up to √k and stop band
// from 1/√k, the prototype evaluated through the nome q of the modulus k and
// truncated theta-function series.
//
// Order: N ≥ ln(16·D)/ln(1/q). With Λ = ln((10^(Ap/20) + 1)/(10^(Ap/20) − 1))/(2N)
// the real pole is σ0 = |2·q^¼·Σ(−1)^m q^(m(m+1)) sinh((2m+1)Λ) /
// (1 + 2·Σ(−1)^m q^(m²) cosh(2mΛ))|, and the zero parameters Ω_i follow from
// the same ratio of series in the angle π·μ/N.
//
// The two quotients are θ1/θ4 of the nome q: Ω_i = √k·sn(2Kμ/N, k) and
// σ0 = √k·sc(2KΛ/π, k′), K = K(k) the complete elliptic integral.
//
// Where the series are extended. The nome is q = exp(−πK′/K). Its expansion
// in q0 = (1 − √k′)/(2(1 + √k′)),
//   q = q0 + 2q0⁵ + 15q0⁹ + 150q0¹³ + 1707q0¹⁷ + 20910q0²¹ + …,
// converges for every k < 1, but the ratio of successive terms tends to
// (2q0)⁴, so as k → 1 (q0 → 1/2) the terms hardly shrink: the four-term sum
// tends to 0.61 while q itself tends to 1. The order then comes out too low
// and the poles and zeros are placed for another modulus.
//
// The bound of the series (kSeriesSelectivityLimit, k ≤ 0.99). The first
// dropped term, 1707q0¹⁷, is the relative error of q to within a few per
// cent; it is below a quarter unit in the last place up to q0 = 0.036
// (k = 0.662), 1e-9 at k ≈ 0.97, 8.5e-8 at k = 0.99 (q0 = 0.227) and 7.4e-7
// at k = 0.995 (q0 = 0.260), growing about tenfold per halving of 1 − k. The
// theta series then place the poles and zeros for a slightly different
// modulus than the order and Λ assume, and the pass-band ripple overshoots
// Ap in proportion. Measured on 2455
// random low-pass and high-pass designs with 1 − k from 1e-4 to 0.2 and
// Aa − Ap ≥ 20 dB (so that Λ is near its limit, below), the series' own
// design first leaves its pass band by 1e-5 dB at k = 0.983, by 1e-4 dB at
// k = 0.991 and by 0.001 dB at k = 0.995; up to k = 0.99 it stays within
// 7.5e-5 dB. Up to 0.99, a tenth of the error that misses by a thousandth
// of a dB, the series method is kept exactly: four nome terms, five theta
// terms, the usual Λ. Beyond it ln(1/q) = πK′/K comes from the arithmetic-
// geometric mean, K = π/(2·M(1, k′)) and K′ = π/(2·M(1, k)), and the theta
// series, whose fixed five terms stop short there as well (the first dropped
// one is q^30, no longer negligible once q passes 0.2), run until the first
// dropped term is below 2^−80.
//
// Λ, too, is the limit of an exact expression. The poles of an elliptic
// filter of order N and ripple ε² = 10^(Ap/10) − 1 sit at the argument
// v0 = F(φ, k1′)/(N·K1), φ = arctan(1/ε), where k1 is the modulus of the nome
// q1 = q^N and K1 = K(k1); Λ = π·v0/2. As k1 → 0, K1 → π/2 and F(φ, 1) =
// artanh(sin φ) = ln((10^(Ap/20) + 1)/(10^(Ap/20) − 1))/2, which is the
// formula above, in error by about k1² ≈ 1/D. Where the series are extended
// the exact v0 is used: the pass-band ripple is then Ap itself, and Λ stays
// below ln(1/q)/2, the pole of sc, for every Ap and D. Below the bound the
// exact v0 takes the usual Λ's place where that lies at or beyond ln(1/q)/2
// (low orders with a tiny Ap: the series quotient no longer stands for sc
// there and σ0 comes out far too large), and where the design driver asks
// for it: a design whose cascade misses its mask with the usual Λ (a small
// D, where k1 is far from 0) is made again with the exact one.
//
// The narrowest transition. Next to the pass-band edge the least damped pole
// pair has a damping ratio of about (1 − k)/4, less for a large Ap or a high
// order; a band transformation scales it, with the transition's width
// relative to its edge frequency, by B/(Ωp1 + Ωp2). The gain scaling and the
// achieved attenuation see each section through its squared magnitude
// Q0 + Q1·w + Q2·w², w = Ω², whose terms cancel near the pole down to a
// remainder of the order of the damping squared; with the gain scaling's
// search, that leaves the achieved attenuation up to 0.007 dB from the
// cascade's true loss at a relative transition of 2^−24 and 0.013 dB at 3e-8,
// growing as its inverse square. Below 2^−23 (kEllipticGapLimit) the design
// is refused as beyond the arithmetic; a low-pass at Fp = 0.5 reaches that at
// a transition of 3.8e-8 of the Nyquist frequency. Below the series' bound
// only a band narrower than about 1e-5 of its centre frequency could come
// so close.
#include <cmath>
#include <utility>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

namespace {

// `terms` terms m = start..start + terms − 1 of one of the four theta series,
// signs alternating with m (+ for even m):
//   1: q^(m(m+1))·sinh((2m+1)x)      2: q^(m²)·cosh(2m·x)
//   3: q^(m(m+1))·sin((2m+1)πx/N)    4: q^(m²)·cos(2m·πx/N)
Real thetaSeries(int start, int kind, Real x, Real q, int N, int terms) {
  Real sum = 0.0L;
  for (int m = start; m < start + terms; ++m) {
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

// Arithmetic-geometric mean M(1, x), 0 < x ≤ 1. Once a and b agree to 2^−40
// the next mean is exact to (a − b)²/(16a), far below the last bit.
Real agm(Real x) {
  Real a = 1.0L, b = x;
  for (int i = 0; i < 64 && a - b > a * 0x1p-40L; ++i) {
    const Real mean = (a + b) / 2.0L;
    b = std::sqrt(a * b);
    a = mean;
  }
  return (a + b) / 2.0L;
}

// Carlson's symmetric integral RF(x, y, z), by the duplication theorem and
// its fifth-order series once the arguments agree to 1e-4.
Real carlsonRF(Real x, Real y, Real z) {
  Real mean = (x + y + z) / 3.0L;
  for (int i = 0; i < 200; ++i) {
    const Real spread =
        std::fmax(std::fabs(mean - x), std::fmax(std::fabs(mean - y), std::fabs(mean - z)));
    if (spread < 1e-4L * mean) break;
    const Real sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
    const Real lambda = sx * (sy + sz) + sy * sz;
    x = (x + lambda) / 4.0L;
    y = (y + lambda) / 4.0L;
    z = (z + lambda) / 4.0L;
    mean = (x + y + z) / 3.0L;
  }
  const Real X = 1.0L - x / mean, Y = 1.0L - y / mean, Z = -(X + Y);
  const Real e2 = X * Y - Z * Z, e3 = X * Y * Z;
  return (1.0L - e2 / 10.0L + e3 / 14.0L + e2 * e2 / 24.0L - 3.0L * e2 * e3 / 44.0L) /
         std::sqrt(mean);
}

// Terms of the theta series for a nome with this ln(1/q): until the first
// dropped one, q^(m(m−1)) at m = terms, is below 2^−80.
int accurateTerms(Real logInverse) {
  int terms = 5;
  while (static_cast<Real>(terms * (terms - 1)) * logInverse < 80.0L * std::log(2.0L)) ++terms;
  return terms;
}

// The nome of k as the design uses it: q, ln(1/q) and q^¼, and how many
// terms the theta series need.
struct Nome {
  Real q;
  Real logInverse;
  Real quarter;
  int terms;
  bool series;  // the four-term series and five-term theta series
};

Nome nomeOf(Real k) {
  if (k <= kSeriesSelectivityLimit) {
    const Real q0 = ellipticFirstNome(k);
    const Real q =
        ((Power(q0, 5.0L) * 2.0L + q0) + Power(q0, 9.0L) * 15.0L) + Power(q0, 13.0L) * 150.0L;
    return {q, std::log(1.0L / q), Power(q, 0.25L), 5, true};
  }
  const Real kComplement = std::sqrt((1.0L - k) * (1.0L + k));
  const Real logInverse = kPi * agm(kComplement) / agm(k);
  return {std::exp(-logInverse), logInverse, std::exp(-logInverse / 4.0L),
          accurateTerms(logInverse), false};
}

// Λ = π·F(φ, k1′)/(2N·K1) for the order N, with ε² = 10^(Ap/10) − 1 and the
// modulus k1 of the nome q1 = q^N: k1 = (θ2/θ3)², K1 = π·θ3²/2 at zero
// argument. q1 < 1/(16·D) < 1/16, so eight terms of each series are plenty.
// With F(φ, m) = sin φ·RF(cos²φ, 1 − m²·sin²φ, 1), sin²φ = 1/(1 + ε²) and the
// homogeneity of RF, F(φ, k1′) = RF(ε², ε² + k1², 1 + ε²).
Real exactLambda(const Nome& nome, int N, Real ap) {
  const Real logQ1 = nome.logInverse * static_cast<Real>(N);
  Real theta2 = 0.0L, theta3 = 1.0L;
  for (int m = 1; m < 8; ++m) theta3 += 2.0L * std::exp(-static_cast<Real>(m * m) * logQ1);
  for (int m = 0; m < 8; ++m) {
    theta2 += 2.0L * std::exp(-static_cast<Real>((2 * m + 1) * (2 * m + 1)) * logQ1 / 4.0L);
  }
  const Real k1 = (theta2 / theta3) * (theta2 / theta3);
  const Real epsilon2 = Power(10.0L, 0.1L * ap) - 1.0L;
  const Real F = carlsonRF(epsilon2, epsilon2 + k1 * k1, 1.0L + epsilon2);
  return F / (static_cast<Real>(N) * theta3 * theta3);
}

}  // namespace

Real ellipticFirstNome(Real k) {
  const Real kComplement = std::sqrt(1.0L - k * k);
  return ((1.0L - std::sqrt(kComplement)) * 0.5L) / (std::sqrt(kComplement) + 1.0L);
}

Real ellipticNome(Real k) { return nomeOf(k).q; }

Real ellipticRealOrder(Real k, Real D) { return std::log(D * 16.0L) / nomeOf(k).logInverse; }

AnaloguePrototype ellipticPrototype(AnaloguePrototype p, bool exactPoleArgument) {
  const FilterType type = p.spec.type;
  const Real k = p.scales.k;
  Real& B = p.scales.B;
  auto& sections = p.sections;
  p.finiteZeros = true;
  const Nome nome = nomeOf(k);
  // The transition relative to its edge in the prewarped scale: 1 − k, and
  // for the band types (1 − k)·B/(Ωp1 + Ωp2), the factor by which
  // p = (s² + C)/(B·s) or B·s/(s² + C) narrows relative distances at |p| = 1.
  Real gap = 1.0L - k;
  if (isBand(type)) gap = gap * B / (p.prewarped[kFp1] + p.prewarped[kFp2]);
  if (gap < kEllipticGapLimit) return refusedPrototype(std::move(p), Refusal::kTransitionTooNarrow);
  const Real q = nome.q;
  const int N = chooseOrder(std::log(p.scales.D * 16.0L) / nome.logInverse, type);
  if (N == 0) return refusedPrototype(std::move(p), Refusal::kOrder);
  p.order = static_cast<std::int8_t>(N);
  const Real ap = p.spec.ap;
  const Real realN = static_cast<Real>(N);

  // The usual Λ, unless the nome is the accurate one, the driver asks for
  // the exact pole argument, or the usual Λ lies at or beyond ln(1/q)/2,
  // where the series quotient for σ0 no longer stands for sc.
  Real lambda = std::log((Power(10.0L, 0.05L * ap) + 1.0L) / (Power(10.0L, 0.05L * ap) - 1.0L)) /
                2.0L / realN;
  p.exactPoles = !nome.series || exactPoleArgument || !(lambda < nome.logInverse / 2.0L);
  if (p.exactPoles) lambda = exactLambda(nome, N, ap);
  const int terms = p.exactPoles ? accurateTerms(nome.logInverse) : nome.terms;
  const Real quarterNome = nome.quarter;
  const Real sigma0 = std::fabs((quarterNome * 2.0L * thetaSeries(0, 1, lambda, q, N, terms)) /
                                (thetaSeries(1, 2, lambda, q, N, terms) * 2.0L + 1.0L));
  const Real W = std::sqrt((sigma0 * sigma0 * k + 1.0L) * (sigma0 * sigma0 / k + 1.0L));

  const int M = N / 2;
  p.lastSection = static_cast<std::int8_t>(M);
  // Slot M accumulates σ0·Π(den0_i/num0_i): unit gain at zero frequency for odd N.
  sections[M][kNum0] = 1.0L;
  for (int i = 0; i < M; ++i) {
    const Real mu = N % 2 == 1 ? static_cast<Real>(i + 1) : static_cast<Real>(i) + 0.5L;
    const Real omega = (quarterNome * 2.0L * thetaSeries(0, 3, mu, q, N, terms)) /
                       (thetaSeries(1, 4, mu, q, N, terms) * 2.0L + 1.0L);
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
    p.lastPair = static_cast<std::int8_t>(M - 1);
  } else {
    p.lastSection = static_cast<std::int8_t>(M - 1);
    p.lastPair = p.lastSection;
  }

  // The prototype's pass-band edge is at √k, not 1.
  if (keepsPrototypeAxis(type)) {
    B = B / std::sqrt(k);
  } else {
    B = B * std::sqrt(k);
  }
  return p;
}

}  // namespace iir
