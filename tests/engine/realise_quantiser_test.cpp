// The fixed-point quantiser and coefficient quantisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "realise_fixture.hpp"

namespace iir {
namespace {

using test::handRecord;
using test::setDigital;

struct QCase {
  const char* name;
  int W, E;
  Real in;
  Real out;
  std::int64_t code;
};

TEST(Quantiser, RoundsToTheGridOfTheScale) {
  const QCase cases[] = {
      // M = 1.5 → E = 1; W = 8 → q = 2⁻⁶.
      {"positive", 8, 1, 0.30L, 19.0L / 64, 19},
      {"negative", 8, 1, -0.30L, -19.0L / 64, -19},
      {"below q", 8, 1, 0.01L, 0, 0},
      {"between q/2 and q", 8, 1, 0.75L / 64, 0, 0},
      {"exactly half", 8, 1, 2.5L / 64, 3.0L / 64, 3},
      {"negative half away from zero", 8, 1, -2.5L / 64, -3.0L / 64, -3},
      // q = 2⁻⁴: rounding 0.99999 up would reach 1.0; it stays below.
      {"no carry to the next power", 5, 0, 0.99999L, 0.9375L, 15},
      // W = 2 keeps one magnitude bit: the largest value becomes 2^(E−1).
      {"two-bit word", 2, 1, 1.5L, 1.0L, 1},
      {"zero", 12, 3, 0.0L, 0.0L, 0},
      // Above M but on the grid: kept, with a code wider than the word.
      {"above the scale", 8, 0, 300.0L, 300.0L, 38400},
      // Beyond the significand (|x| ≥ 2^63·q): saturates at the largest word.
      {"far beyond the word", 8, 0, 1e18L, 127.0L / 128, 127},
      {"infinity", 8, 0, -INFINITY, -127.0L / 128, -127},
  };
  for (const QCase& c : cases) {
    SCOPED_TRACE(c.name);
    Real v = c.in;
    std::int64_t code = 0;
    Q(c.W, c.E, v, code);
    EXPECT_EQ(v, c.out);
    EXPECT_EQ(code, c.code);
  }
}

TEST(Quantiser, CodeOnlyWhenAskedAndNegativeZeroIsPlain) {
  Real v = 0.30L;
  std::int64_t code = 1;
  Q(8, 1, v, code);
  EXPECT_EQ(v, 19.0L / 64);
  EXPECT_EQ(code, 1) << "a non-zero code variable must be left alone";

  Real tiny = -0.001L;
  code = 0;
  Q(8, 1, tiny, code);
  EXPECT_EQ(tiny, 0);
  EXPECT_FALSE(std::signbit(tiny));
  EXPECT_EQ(code, 0);
}

// An independent model of the rounding: scale by 1/q (exact, a power of two),
// round halves away from zero, never up to the next power of two of |x|, and
// flush magnitudes below q.
void referenceQ(int W, int E, Real x, Real& out, std::int64_t& code) {
  const Real y = std::ldexp(std::fabs(x), W - 1 - E);  // |x| / q
  if (y < 1) {
    out = 0;
    code = 0;
    return;
  }
  Real n = std::floor(y);
  if (y - n >= 0.5L) n += 1;
  // Rounding up to 2^(k+1) would carry out of the 64-bit significand: the
  // quantiser keeps the truncated value instead.
  if (n == std::ldexp(1.0L, std::ilogb(y) + 1)) n -= 1;
  out = std::copysign(std::ldexp(n, E + 1 - W), x);
  code = static_cast<std::int64_t>(x < 0 ? -n : n);
}

TEST(Quantiser, BitExactForEveryWordLength) {
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<long double> mantissa(0.5L, 1.0L);
  std::uniform_int_distribution<int> exponent(-12, 0);
  for (int W = 1; W <= 63; ++W) {
    for (int E : {-3, 0, 2}) {
      for (int trial = 0; trial < 200; ++trial) {
        // Values up to the M that set E (|x| < 2^E), with the full 64-bit
        // significand populated.
        Real x = std::ldexp(mantissa(rng), E + exponent(rng));
        x += std::ldexp(static_cast<Real>(rng() >> 40), E - 100);
        if (trial % 2) x = -x;
        Real expected;
        std::int64_t expectedCode;
        referenceQ(W, E, x, expected, expectedCode);
        Real v = x;
        std::int64_t code = 0;
        Q(W, E, v, code);
        ASSERT_EQ(v, expected) << "W=" << W << " E=" << E << " x=" << static_cast<double>(x);
        ASSERT_EQ(code, expectedCode) << "W=" << W << " E=" << E;
      }
    }
  }
}

// Two biquads with small coefficients (all below 0.5) and a first-order
// last section, in digital form.
void smallDigitalCascade(FilterRecord& r) {
  r.lastSection = 2;
  setDigital(r, 0, 0.01L, 0.02L, 0.01L, 1, -0.3L, 0.2L);
  setDigital(r, 1, 0.125L, -0.0625L, 0.3L, 1, 0.1L, 0.05L);
  r.sections[2] = {0.07L, 0.07L, 0, -0.29L, 1, 0};  // (a1 + a2·z⁻¹)/(1 + b2·z⁻¹)
}

TEST(CoefficientQuantisation, ScaleComesFromTheCoefficientsWithoutB0) {
  FilterRecord r = handRecord();
  smallDigitalCascade(r);
  r.lastSection = 1;  // the two biquads only (a first-order b1 = 1 would count)
  r = quantised(r, 8);
  // M = 0.3 → E = −1 and q = 2⁻⁸; counting b0 = 1 would give q = 2⁻⁶.
  EXPECT_EQ(r.quantised[1][kNum0], 77.0L / 256);
  EXPECT_EQ(r.quantised[0][kNum2], 3.0L / 256);  // 0.01 = 2.56·q
  EXPECT_EQ(r.sections[1][kNum0], 0.3L) << "the section table keeps the exact coefficients";
  EXPECT_EQ(r.wordLength, 8);
}

TEST(CoefficientQuantisation, BiquadB0StaysExactlyOneAtEveryWordLength) {
  // With every other coefficient below 0.5, 1 lies above the 63-bit word of
  // scale E = −1; a plain mask would clear it and turn the biquads into
  // first-order sections for the time responses.
  FilterRecord r = handRecord();
  smallDigitalCascade(r);
  for (int W = 1; W <= 63; ++W) {
    r = quantised(r, W);
    EXPECT_EQ(r.quantised[0][kDen2], 1) << "W=" << W;
    EXPECT_EQ(r.quantised[1][kDen2], 1) << "W=" << W;
    EXPECT_EQ(r.quantised[2][kDen2], 0) << "first-order b0 stays 0, W=" << W;
  }
}

TEST(CoefficientQuantisation, LongWordRequestIsCappedAndRequantisingLosesNothing) {
  FilterRecord direct = handRecord();
  smallDigitalCascade(direct);
  direct = quantised(direct, 100);
  EXPECT_EQ(direct.wordLength, 63);

  FilterRecord again = handRecord();
  smallDigitalCascade(again);
  again = quantised(again, 5);
  const auto shortWords = again.quantised;
  again = quantised(again, 100);
  EXPECT_NE(shortWords, again.quantised);
  EXPECT_EQ(again.quantised, direct.quantised);
  EXPECT_EQ(again.rom, direct.rom);
  EXPECT_EQ(again.romIntegerBits(), direct.romIntegerBits());
}

}  // namespace
}  // namespace iir
