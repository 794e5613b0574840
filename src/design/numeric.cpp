#include "design/numeric.hpp"

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace iir {

Real Power(Real x, Real y) { return std::exp(y * std::log(x)); }
Real Sinh(Real x) { return (std::exp(x) - std::exp(-x)) / 2.0L; }
Real Cosh(Real x) { return (std::exp(x) + std::exp(-x)) / 2.0L; }
Real ArcSinh(Real x) { return std::log(x + std::sqrt(x * x + 1.0L)); }
Real ArcCosh(Real x) { return std::log(x + std::sqrt(x * x - 1.0L)); }

Complex MakeComplex(Real re, Real im) { return {re, im}; }
Complex ComplexAdd(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex ComplexMul(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}
Complex ComplexDiv(Complex a, Complex b) {
  const Real n = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / n, (a.im * b.re - a.re * b.im) / n};
}
Complex ComplexScale(Real r, Complex a) { return {r * a.re, r * a.im}; }

Real toShortReal(Real x) {
  if (x == 0.0L || !std::isfinite(x)) return x;
  int exponent = 0;
  // |x| = m·2^exponent with m in [0.5, 1): m·2^64 is the 64-bit significand.
  const Real m = std::frexp(std::fabs(x), &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
  std::uint64_t kept = significand >> 24;
  if ((significand >> 23) & 1u) ++kept;
  if (kept >> 40) {  // the rounding carried out of the 40 bits
    kept >>= 1;
    ++exponent;
  }
  const Real magnitude = std::ldexp(static_cast<Real>(kept), exponent - 40);
  if (magnitude < 0x1p-128L) return 0.0L;
  if (magnitude >= 0x1p127L) return std::copysign(std::numeric_limits<Real>::infinity(), x);
  return std::copysign(magnitude, x);
}

void BiquadraticRoots(Real p, Real q, Real& r1, Real& r2) {
  const Real s = std::sqrt(p * p - 4.0L * q);
  r1 = std::sqrt(std::fabs((p + s) / 2.0L));
  r2 = std::sqrt(std::fabs((p - s) / 2.0L));
}

namespace {

// Numerator and denominator of the Newton ratio, kept apart so that a zero
// D(z) can be seen before dividing by it. `shortReals`: A1..A3 and B1..B3
// rounded to short reals first, as the iteration proper uses them.
void newtonTerms(const Quartic& A, const Quartic& B, Complex z, Complex& N, Complex& D,
                 bool shortReals = true) {
  auto coefficient = [shortReals](Real c) { return shortReals ? toShortReal(c) : c; };
  std::array<Complex, 5> W;
  W[0] = MakeComplex(1.0L, 0.0L);
  for (int i = 1; i <= 4; ++i) W[i] = ComplexMul(z, W[i - 1]);
  N = MakeComplex(A[0], 0.0L);
  for (int i = 1; i <= 3; ++i) N = ComplexAdd(N, ComplexScale(coefficient(A[i]), W[i]));
  N = ComplexAdd(N, W[4]);
  D = MakeComplex(B[0], 0.0L);
  for (int i = 1; i <= 3; ++i) D = ComplexAdd(D, ComplexScale(coefficient(B[i]), W[i]));
}

// Newton's steps on the quartic's own coefficients from a root that the
// iteration on short reals has found, until a step no longer shrinks (the
// last bits then only dither); at most a handful are needed, the start being
// within about 1e-12 of the root.
Complex polishRoot(const Quartic& A, const Quartic& B, Complex z) {
  constexpr int kPolishSteps = 6;
  Real lastStep = std::numeric_limits<Real>::infinity();
  for (int step = 0; step < kPolishSteps; ++step) {
    Complex N, D;
    newtonTerms(A, B, z, N, D, false);
    if (D.re * D.re + D.im * D.im == 0.0L) break;
    const Complex q = ComplexDiv(N, D);
    const Real size = std::fabs(q.re) + std::fabs(q.im);
    if (!std::isfinite(size) || !(size < lastStep)) break;
    z = MakeComplex(z.re - q.re, z.im - q.im);
    lastStep = size;
  }
  return z;
}

using Root = std::complex<Real>;

Root evaluate(const Quartic& c, Root z) { return (((z + c[3]) * z + c[2]) * z + c[1]) * z + c[0]; }

Root evaluateDerivative(const Quartic& c, Root z) {
  return ((4.0L * z + 3.0L * c[3]) * z + 2.0L * c[2]) * z + c[1];
}

// All four roots by the Durand–Kerner (Weierstrass) simultaneous iteration,
// polished by Newton's method on the exact coefficients. It converges from
// the customary spiral of start points for every quartic; a multiple root
// only slows it to linear convergence.
std::array<Root, 4> quarticRoots(const Quartic& c) {
  Real radius = 1.0L;  // Cauchy's bound on the root magnitudes
  for (Real ci : c) radius = std::max(radius, 1.0L + std::fabs(ci));
  std::array<Root, 4> z;
  const Root seed(0.4L, 0.9L);
  Root power(1.0L, 0.0L);
  for (auto& zi : z) {
    zi = radius * power;
    power *= seed;
  }
  constexpr int kSweeps = 2000;
  constexpr Real kSettled = 64 * std::numeric_limits<Real>::epsilon();
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    Real largestMove = 0.0L;
    for (int i = 0; i < 4; ++i) {
      Root spread(1.0L, 0.0L);
      for (int j = 0; j < 4; ++j) {
        if (j != i) spread *= z[i] - z[j];
      }
      if (spread == Root(0.0L, 0.0L)) spread = Root(kSettled * radius, 0.0L);
      const Root move = evaluate(c, z[i]) / spread;
      z[i] -= move;
      largestMove = std::max(largestMove, std::abs(move) / (1.0L + std::abs(z[i])));
    }
    if (largestMove < kSettled) break;
  }
  for (auto& zi : z) {
    for (int step = 0; step < 3; ++step) {
      const Root slope = evaluateDerivative(c, zi);
      if (slope == Root(0.0L, 0.0L)) break;
      const Root next = zi - evaluate(c, zi) / slope;
      if (!std::isfinite(next.real()) || !std::isfinite(next.imag())) break;
      zi = next;
    }
  }
  return z;
}

// Splits c from its four roots: of the three ways to pair them, the one
// whose pairs have the most nearly real sums and products is the conjugate
// pairing. The pair holding the root nearest Newton's start comes first.
void splitByRoots(Quartic& c) {
  const std::array<Root, 4> z = quarticRoots(c);
  constexpr int kPairings[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};
  int best = 0;
  Real bestDefect = std::numeric_limits<Real>::infinity();
  for (int p = 0; p < 3; ++p) {
    const int* k = kPairings[p];
    const Root s1 = z[k[0]] + z[k[1]], p1 = z[k[0]] * z[k[1]];
    const Root s2 = z[k[2]] + z[k[3]], p2 = z[k[2]] * z[k[3]];
    const Real defect = std::fabs(s1.imag()) / (1.0L + std::abs(s1)) +
                        std::fabs(p1.imag()) / (1.0L + std::abs(p1)) +
                        std::fabs(s2.imag()) / (1.0L + std::abs(s2)) +
                        std::fabs(p2.imag()) / (1.0L + std::abs(p2));
    if (defect < bestDefect) {
      bestDefect = defect;
      best = p;
    }
  }
  const int* k = kPairings[best];
  const Root start(-1.0L, -1.0L);
  Real nearestFirst = std::min(std::abs(z[k[0]] - start), std::abs(z[k[1]] - start));
  Real nearestSecond = std::min(std::abs(z[k[2]] - start), std::abs(z[k[3]] - start));
  int a0 = k[0], a1 = k[1], b0 = k[2], b1 = k[3];
  if (nearestSecond < nearestFirst) {
    std::swap(a0, b0);
    std::swap(a1, b1);
  }
  c[1] = -(z[a0] + z[a1]).real();
  c[0] = (z[a0] * z[a1]).real();
  c[3] = -(z[b0] + z[b1]).real();
  c[2] = (z[b0] * z[b1]).real();
}

// Whether (z² + f1·z + f0)(z² + f3·z + f2) reproduces the quartic's z² and z
// coefficients (the factoring step matches the other two by construction).
// Short-real rounding in the iteration moves a root by about 1e-12 relative;
// a root that is wrong (a real root taken twice) misses by order one.
bool factorsMatch(const Quartic& quartic, const Quartic& f) {
  constexpr Real kTolerance = 1e-6L;
  const Real square = f[0] + f[2] + f[1] * f[3];
  const Real linear = f[1] * f[2] + f[3] * f[0];
  const Real squareScale =
      std::fabs(f[0]) + std::fabs(f[2]) + std::fabs(f[1] * f[3]) + std::fabs(quartic[2]);
  const Real linearScale = std::fabs(f[1] * f[2]) + std::fabs(f[3] * f[0]) + std::fabs(quartic[1]);
  return std::fabs(square - quartic[2]) <= kTolerance * squareScale &&
         std::fabs(linear - quartic[1]) <= kTolerance * linearScale;
}

}  // namespace

Complex QuarticNewtonRatio(const Quartic& A, const Quartic& B, Complex z) {
  Complex N, D;
  newtonTerms(A, B, z, N, D);
  return ComplexDiv(N, D);
}

SplitOutcome SplitQuartic(Quartic& c, bool polish) {
  SplitOutcome outcome;
  Complex z;
  if (c[3] == 0.0L) {
    // Even quartic z⁴ + c2·z² + c0 = (z² + r1²)(z² + r2²): root j·r1's conjugate.
    Real r1 = 0.0L, r2 = 0.0L;
    BiquadraticRoots(c[2], c[0], r1, r2);
    z = MakeComplex(0.0L, -r1);
  } else {
    // Newton's iteration z ← z − N(z)/N'(z) for one complex root.
    const Quartic B = {c[1], 2.0L * c[2], 3.0L * c[3], 4.0L};
    constexpr Real kStep = 1e-8L;
    z = MakeComplex(-1.0L, -1.0L);
    bool converged = false;
    while (!converged && outcome.newtonSteps < kNewtonStepLimit) {
      const Complex zOld = z;
      Complex N, D;
      newtonTerms(c, B, zOld, N, D);
      if (D.re * D.re + D.im * D.im == 0.0L) break;  // a critical point of the quartic
      const Complex q = ComplexDiv(N, D);
      z = MakeComplex(zOld.re - q.re, zOld.im - q.im);
      ++outcome.newtonSteps;
      if (!std::isfinite(z.re) || !std::isfinite(z.im)) break;
      converged = std::fabs(z.re - zOld.re) < kStep && std::fabs(z.im - zOld.im) < kStep;
    }
    if (!converged) {
      outcome.rootSolve = true;
      splitByRoots(c);
      return outcome;
    }
    if (polish) z = polishRoot(c, B, z);
  }
  // The root z = x + jy and its conjugate give z² − 2x·z + (x² + y²); the
  // cofactor keeps the quartic's cubic and constant coefficients.
  const Quartic quartic = c;
  Quartic f = c;
  f[1] = -2.0L * z.re;
  const Real t = f[0];
  f[0] = z.re * z.re + z.im * z.im;
  f[3] = f[3] - f[1];
  if (f[0] != 0.0L) f[2] = t / f[0];
  if (f[0] == 0.0L || !std::isfinite(f[0]) || !std::isfinite(f[2]) || !factorsMatch(quartic, f)) {
    outcome.rootSolve = true;
    splitByRoots(c);
    return outcome;
  }
  c = f;
  return outcome;
}

}  // namespace iir
