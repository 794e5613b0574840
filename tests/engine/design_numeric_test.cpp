// Numeric helpers: power and hyperbolic functions, short-real rounding,
// biquadratic roots and the splitting of quartics.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>

#include "design/numeric.hpp"
#include "design_expect.hpp"

namespace iir {
namespace {

TEST(DesignNumeric, PowerAndHyperbolicFunctions) {
  EXPECT_DIGITS(Power(10.0L, 0.1L * 3.0L), "1.995262");
  for (Real q : {0.0325770L, 0.5L, 2.0L, 1e30L}) EXPECT_EQ(Power(q, 0.0L), 1.0L) << q;
  EXPECT_EQ(ArcCosh(1.0L), 0.0L);
  EXPECT_EQ(ArcSinh(0.0L), 0.0L);
  EXPECT_EQ(Sinh(0.0L), 0.0L);
  EXPECT_EQ(Cosh(0.0L), 1.0L);
  EXPECT_NEAR(static_cast<double>(ArcSinh(Sinh(0.75L))), 0.75, 1e-15);
  EXPECT_NEAR(static_cast<double>(ArcCosh(Cosh(1.25L))), 1.25, 1e-15);
}

TEST(DesignNumeric, ComplexArithmetic) {
  const Complex a = MakeComplex(1.0L, 2.0L), b = MakeComplex(3.0L, -4.0L);
  const Complex sum = ComplexAdd(a, b), product = ComplexMul(a, b);
  EXPECT_EQ(sum.re, 4.0L);
  EXPECT_EQ(sum.im, -2.0L);
  EXPECT_EQ(product.re, 11.0L);  // 3 + 8
  EXPECT_EQ(product.im, 2.0L);   // 6 − 4
  const Complex back = ComplexDiv(product, b);
  EXPECT_EQ(back.re, 1.0L);
  EXPECT_EQ(back.im, 2.0L);
  const Complex scaled = ComplexScale(-0.5L, a);
  EXPECT_EQ(scaled.re, -0.5L);
  EXPECT_EQ(scaled.im, -1.0L);
}

// Significand bit patterns: 40 kept bits, the 41st decides, carries ripple.
TEST(DesignNumeric, ShortRealRounding) {
  struct Case {
    const char* name;
    Real value;
    Real rounded;
  };
  const Real ulp = 0x1p-39L;  // unit in the 40th bit of a value in [1, 2)
  const Case cases[] = {
      {"exact 40 bits", 1.0L + ulp, 1.0L + ulp},
      {"first dropped bit 0", 1.0L + 0x1p-41L, 1.0L},
      {"first dropped bit 1 rounds up", 1.0L + 0x1p-40L, 1.0L + ulp},
      {"later dropped bits ignored", 1.0L + 0x1p-41L + 0x1p-63L, 1.0L},
      {"half-up, not to even", 1.0L + 2 * ulp + 0x1p-40L, 1.0L + 3 * ulp},
      {"carry raises the exponent", 2.0L - 0x1p-40L, 2.0L},
      {"negative rounds by magnitude", -(1.0L + 0x1p-40L), -(1.0L + ulp)},
      {"0.1", 0.1L, 0x1.999999999ap-4L},
      {"zero", 0.0L, 0.0L},
      {"below 2^-128 flushes", 0x1.8p-129L, 0.0L},
      {"smallest short real", 0x1p-128L, 0x1p-128L},
  };
  for (const Case& c : cases) EXPECT_EQ(toShortReal(c.value), c.rounded) << c.name;
  EXPECT_TRUE(std::isinf(toShortReal(0x1p127L)));
  EXPECT_EQ(toShortReal(0x1.fffffffffep126L), 0x1.fffffffffep126L);
}

TEST(DesignNumeric, BiquadraticRoots) {
  Real r1 = 0, r2 = 0;
  BiquadraticRoots(5.0L, 4.0L, r1, r2);
  EXPECT_EQ(r1, 2.0L);
  EXPECT_EQ(r2, 1.0L);
}

TEST(DesignNumeric, NewtonRatioRoundsTheMiddleCoefficients) {
  // N(z) = z⁴ + 0.1z³ + 0.1 with 0.1 rounded only in the cubic term: at
  // z = 1 the ratio is (1.1 + (short 0.1 − 0.1)) / D(1).
  const Quartic A = {0.1L, 0.0L, 0.0L, 0.1L};
  const Quartic B = {2.0L, 0.0L, 0.0L, 0.0L};
  const Complex q = QuarticNewtonRatio(A, B, MakeComplex(1.0L, 0.0L));
  EXPECT_EQ(q.re, ((0.1L + toShortReal(0.1L)) + 1.0L) / 2.0L);
  EXPECT_EQ(q.im, 0.0L);
}

// The product (z² + c1·z + c0)(z² + c3·z + c2) as a quartic.
Quartic multiplyFactors(const Quartic& f) {
  return {f[0] * f[2], f[1] * f[2] + f[3] * f[0], f[0] + f[2] + f[1] * f[3], f[1] + f[3]};
}

void expectSameQuartic(const Quartic& actual, const Quartic& expected, Real relative) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(static_cast<double>(actual[i]), static_cast<double>(expected[i]),
                static_cast<double>(relative * (1.0L + std::fabs(expected[i]))))
        << "coefficient of z^" << i;
  }
}

TEST(DesignNumeric, SplitQuarticExamples) {
  struct Case {
    const char* name;
    Quartic quartic;
    Quartic factors;
    int steps;
    Real tolerance;
  };
  const Case cases[] = {
      {"even: z^4 + 5z^2 + 4", {4, 0, 5, 0}, {4, 0, 1, 0}, 0, 0},
      {"start is a root", {2, 4, 5, 3}, {2, 2, 1, 1}, 1, 0},
      {"four steps to -1 - 0.9j", {61.54L, 86.1L, 55.81L, 12}, {1.81L, 2, 34, 10}, 4, 1e-11L},
  };
  for (const Case& c : cases) {
    Quartic q = c.quartic;
    const SplitOutcome outcome = SplitQuartic(q);
    EXPECT_EQ(outcome.newtonSteps, c.steps) << c.name;
    EXPECT_FALSE(outcome.rootSolve) << c.name;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(static_cast<double>(q[i]), static_cast<double>(c.factors[i]),
                  static_cast<double>(c.tolerance))
          << c.name << ", c" << i;
    }
  }
}

// z⁴ + 4z³ + 8z² + 8z + 12 = (z² + 4z + 6)(z² + 2): its derivative
// 4(z + 1)(z² + 2z + 2) vanishes at the start point −1 − j, so the first
// Newton step would divide by zero.
TEST(DesignNumeric, SplitQuarticWithCriticalStartPoint) {
  Quartic q = {12, 8, 8, 4};
  const SplitOutcome outcome = SplitQuartic(q);
  EXPECT_TRUE(outcome.rootSolve);
  expectSameQuartic(multiplyFactors(q), {12, 8, 8, 4}, 1e-15L);
  // The two conjugate pairs ±j√2 and −2 ± j√2 lie equally far from the start.
  const bool zeroFirst = std::fabs(q[1]) < 1e-12L;
  const Quartic expected = zeroFirst ? Quartic{2, 0, 6, 4} : Quartic{6, 4, 2, 0};
  expectSameQuartic(q, expected, 1e-15L);
}

// Real roots: Newton from −1 − j settles on a real root, and its "conjugate
// pair" would be that root twice; the split must still be a factorisation.
TEST(DesignNumeric, SplitQuarticWithRealRoots) {
  // (z + 1)(z + 2)(z + 3)(z + 4) = z⁴ + 10z³ + 35z² + 50z + 24
  Quartic q = {24, 50, 35, 10};
  SplitQuartic(q);
  expectSameQuartic(multiplyFactors(q), {24, 50, 35, 10}, 1e-14L);
  for (Real discriminant : {q[1] * q[1] - 4 * q[0], q[3] * q[3] - 4 * q[2]}) {
    EXPECT_GE(discriminant, -1e-12L);  // both factors have real roots
  }
}

// Quartics on which Newton's iteration from −1 − j never settles, or may
// not: whatever the iteration does, the split ends quickly and is a
// factorisation with real coefficients.
TEST(DesignNumeric, SplitQuarticAlwaysTerminates) {
  // z⁴ + 5z³ + 10.75z² + 11.25z + 4.125 is built so that Newton's map sends
  // −1 − j to −1.5 − j and back: the specified iteration cycles forever.
  const Quartic cycling = {4.125L, 11.25L, 10.75L, 5};
  Quartic split = cycling;
  const SplitOutcome outcome = SplitQuartic(split);
  EXPECT_TRUE(outcome.rootSolve);
  EXPECT_EQ(outcome.newtonSteps, kNewtonStepLimit);
  expectSameQuartic(multiplyFactors(split), cycling, 1e-15L);

  const Quartic quartics[] = {
      cycling,
      {-2, 12, 13, 6},                  // another 2-cycle, −1 − j ↔ −2 − j
      {1e-30L, 1e-20L, 1e-10L, 1e-5L},  // roots crowded at the origin
      {1e12L, 1e9L, 1e6L, 1e3L},        // roots far from the start
      {1, 0, 0, 1e-30L},                // nearly even
      {4, 2, 5, 2},                     // (z² + 1)(z² + 2z + 4)
      {1, 4, 6, 4},                     // (z + 1)⁴: a fourfold root
  };
  for (const Quartic& quartic : quartics) {
    Quartic q = quartic;
    const auto started = std::chrono::steady_clock::now();
    const SplitOutcome outcome = SplitQuartic(q);
    const auto spent = std::chrono::steady_clock::now() - started;
    EXPECT_LE(outcome.newtonSteps, kNewtonStepLimit);
    EXPECT_LT(spent, std::chrono::milliseconds(50));
    for (Real c : q) EXPECT_TRUE(std::isfinite(c));
    const Quartic product = multiplyFactors(q);
    for (int i = 0; i < 4; ++i) {
      const Real scale =
          1.0L + std::fabs(quartic[i]) + std::fabs(quartic[3]) * std::fabs(quartic[3]);
      EXPECT_LE(std::fabs(product[i] - quartic[i]), 1e-6L * scale) << "z^" << i;
    }
  }
}

// A band-pass quartic (s² − pB·s + C)(s² − p̄B·s + C) of a lightly damped
// prototype pole p = −σ + j in a narrow band: σ = 2^−16, B = 2^−7, C = 12.2351.
// Its real factors are s² − 2x·s + x² + y² for the roots s = x + jy of
// s² − pB·s + C, resonances of half-width |x| ≈ σB/2 at y ≈ ±√C. Rounding the
// s² coefficient 2C + B²|p|² to 40 bits moves y by up to 2^−41·C/(2B), a few
// thousandths of that half-width; the split polished on the quartic itself
// places it to the accuracy of the extended format.
TEST(DesignNumeric, SplitQuarticPolishedOnTheUnroundedCoefficients) {
  const Real sigma = 0x1p-16L, B = 0x1p-7L, C = 12.2351L;
  const std::complex<Real> pB(-sigma * B, B);
  const Quartic quartic = {C * C, -2 * pB.real() * C, std::norm(pB) + 2 * C, -2 * pB.real()};
  const std::complex<Real> roots[] = {(pB + std::sqrt(pB * pB - 4 * C)) / 2.0L,
                                      (pB - std::sqrt(pB * pB - 4 * C)) / 2.0L};
  // The worst misplacement of a resonance, relative to its half-width: each
  // factor against the root whose |s|² = x² + y² lies nearest its constant.
  auto misplacement = [&](const Quartic& f) {
    Real worst = 0;
    for (int i : {0, 2}) {
      const auto& s = std::fabs(f[i] - std::norm(roots[0])) < std::fabs(f[i] - std::norm(roots[1]))
                          ? roots[0]
                          : roots[1];
      const Real y = std::sqrt(f[i] - f[i + 1] * f[i + 1] / 4);
      worst = std::max(worst, std::fabs(y - std::fabs(s.imag())) / std::fabs(s.real()));
    }
    return worst;
  };
  Quartic polished = quartic, rounded = quartic;
  const SplitOutcome outcome = SplitQuartic(polished, true);
  const SplitOutcome roundedOutcome = SplitQuartic(rounded);
  EXPECT_FALSE(outcome.rootSolve);
  EXPECT_EQ(outcome.newtonSteps, roundedOutcome.newtonSteps);
  EXPECT_GT(misplacement(rounded), 1e-4L);
  EXPECT_LT(misplacement(polished), 1e-6L);
  expectSameQuartic(multiplyFactors(polished), quartic, 1e-17L);
}

}  // namespace
}  // namespace iir
