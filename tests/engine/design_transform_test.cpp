// The frequency transformation: both members, all four filter types.
#include <gtest/gtest.h>

#include <cmath>

#include "design/design_stages.hpp"
#include "design_expect.hpp"
#include "engine/design_filter.hpp"

namespace iir {
namespace {

// The Butterworth prototype of order 2 or 3 (poles on the unit circle) with
// the scales B and C, to be transformed directly.
AnaloguePrototype prototype(FilterType type, int order, Real B, Real C) {
  AnaloguePrototype p;
  p.spec.type = type;
  p.spec.approximation = Approximation::Butterworth;
  p.scales.B = B;
  p.scales.C = C;
  p.sections[0] = {1, 0, 0, 1, order == 2 ? std::sqrt(2.0L) : 1.0L, 1};
  if (order == 3) {
    p.sections[1] = {1, 0, 0, 1, 1, 0};
    p.lastSection = 1;
    p.lastPair = 0;
  } else {
    p.lastSection = 0;
    p.lastPair = 0;
  }
  return p;
}

TEST(DesignTransform, LowPassKeepsDegrees) {
  const AnalogueFilter r = transformAllPole(prototype(FilterType::LowPass, 2, 0.5L, 0));
  EXPECT_EQ(r.sections[0][kNum0], 1.0L);
  EXPECT_EQ(r.sections[0][kDen0], 0.25L);
  EXPECT_EQ(r.sections[0][kDen1], std::sqrt(2.0L) * 0.5L);
  EXPECT_EQ(r.sections[0][kDen2], 1.0L);
  // |1|² = (1, 0, 0); |0.25 + (√2/2)s + s²|² = (0.0625, 0.5 − 0.5, 1).
  EXPECT_EQ(r.response[0][kNum0], 1.0L);
  EXPECT_EQ(r.response[0][kNum1], 0.0L);
  EXPECT_EQ(r.response[0][kNum2], 0.0L);
  EXPECT_EQ(r.response[0][kDen0], 0.0625L);
  EXPECT_NEAR(static_cast<double>(r.response[0][kDen1]), 0.0, 1e-18);
  EXPECT_EQ(r.response[0][kDen2], 1.0L);
}

TEST(DesignTransform, HighPassOfOddOrder) {
  const Real B = 0.75L;
  const AnalogueFilter r = transformAllPole(prototype(FilterType::HighPass, 3, B, 0));
  EXPECT_EQ(r.lastSection, 1);
  EXPECT_EQ(r.sections[1], (Sextet{0, 1, 0, B, 1, 0}));  // s/(s + B)
  EXPECT_EQ(r.sections[0][kNum0], 0.0L);
  EXPECT_EQ(r.sections[0][kNum2], 1.0L);
  EXPECT_EQ(r.sections[0][kDen2], 1.0L);
  EXPECT_EQ(r.sections[0][kDen0], B * B);
}

TEST(DesignTransform, BandPassFromOrderThree) {
  const Real B = 0.8L, C = 1.5L;
  const AnalogueFilter r = transformAllPole(prototype(FilterType::BandPass, 3, B, C));
  EXPECT_EQ(r.lastSection, 2);
  EXPECT_EQ(r.lastPair, 1);
  EXPECT_EQ(r.sections[2], (Sextet{0, 1, 0, C, B, 1}));  // s/(s² + B·s + C)
  // The pair's two factors multiply back to its quartic
  // s⁴ + B·s³ + (B² + 2C)·s² + B·C·s + C²: the cubic and constant terms
  // exactly, the other two up to the root's shift by the short-real
  // coefficients of the Newton iteration (about 1e-12).
  const Sextet& f = r.sections[0];
  const Sextet& g = r.sections[1];
  EXPECT_NEAR(static_cast<double>(f[kDen1] + g[kDen1]), static_cast<double>(B), 1e-15);
  EXPECT_NEAR(static_cast<double>(f[kDen0] + g[kDen0] + f[kDen1] * g[kDen1]),
              static_cast<double>(B * B + 2 * C), 1e-11);
  EXPECT_NEAR(static_cast<double>(f[kDen1] * g[kDen0] + g[kDen1] * f[kDen0]),
              static_cast<double>(B * C), 1e-11);
  EXPECT_NEAR(static_cast<double>(f[kDen0] * g[kDen0]), static_cast<double>(C * C), 1e-15);
  for (int i = 0; i <= 1; ++i) {
    EXPECT_EQ(r.sections[i][kNum0], 0.0L) << i;
    EXPECT_EQ(r.sections[i][kNum1], 1.0L) << i;
    EXPECT_EQ(r.sections[i][kNum2], 0.0L) << i;
  }
}

TEST(DesignTransform, AllPoleBandStopNumeratorsAreNotches) {
  for (int order : {2, 3}) {
    const Real C = 2.25L;
    const AnalogueFilter r = transformAllPole(prototype(FilterType::BandStop, order, 0.6L, C));
    EXPECT_EQ(r.lastSection, order - 1);
    for (int i = 0; i <= r.lastSection; ++i) {
      EXPECT_EQ(r.sections[i][kNum0], C) << order << "/" << i;
      EXPECT_EQ(r.sections[i][kNum1], 0.0L) << order << "/" << i;
      EXPECT_EQ(r.sections[i][kNum2], 1.0L) << order << "/" << i;
    }
  }
}

// The dialog's defaults, elliptic band-pass: the analogue cascade the design
// engine hands to realisation.
TEST(DesignTransform, EllipticBandPassDefaults) {
  const AnalogueFilter r = transformPrototype(designPrototype(
      {FilterType::BandPass, Approximation::Elliptic, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45}));
  const DesignScales& scales = r.prototype.scales;
  EXPECT_DIGITS(scales.C, "4.0");
  ASSERT_EQ(r.lastSection, 4);
  ASSERT_EQ(r.lastPair, 3);
  struct Slot {
    const char* num0;
    const char* den0;
    const char* den1;
  };
  const Slot slots[] = {{"86.9469", "1.39821", "0.644054"},
                        {"40.6276", "0.950979", "0.151246"},
                        {"0.184020", "11.4432", "1.84250"},
                        {"0.393821", "16.8248", "0.636170"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DIGITS(r.sections[i][kNum0], slots[i].num0);
    EXPECT_DIGITS(r.sections[i][kDen0], slots[i].den0);
    EXPECT_DIGITS(r.sections[i][kDen1], slots[i].den1);
    EXPECT_EQ(r.sections[i][kNum2], 1.0L);
    EXPECT_EQ(r.sections[i][kDen2], 1.0L);
  }
  EXPECT_EQ(r.sections[4][kNum0], 0.0L);
  EXPECT_DIGITS(r.sections[4][kNum1], "0.0395981");
  EXPECT_EQ(r.sections[4][kNum2], 0.0L);
  EXPECT_DIGITS(r.sections[4][kDen0], "4.0");
  EXPECT_DIGITS(r.sections[4][kDen1], "1.73874");
  EXPECT_EQ(r.sections[4][kDen2], 1.0L);

  // Zero pairs mirror about the centre: r1²·r2² = C², r1 ≥ r2.
  for (int i = 0; i < 2; ++i) {
    const Real outer = r.sections[i][kNum0], inner = r.sections[i + 2][kNum0];
    EXPECT_GE(outer, inner);
    EXPECT_NEAR(static_cast<double>(outer * inner / (scales.C * scales.C)), 1.0, 1e-15) << i;
  }
  // The response table holds the squared magnitudes of every section.
  for (int i = 0; i <= 4; ++i) {
    const Sextet& s = r.sections[i];
    const Sextet& w = r.response[i];
    EXPECT_EQ(w[kNum0], s[kNum0] * s[kNum0]) << i;
    EXPECT_EQ(w[kNum1], s[kNum1] * s[kNum1] - (s[kNum0] * 2.0L) * s[kNum2]) << i;
    EXPECT_EQ(w[kDen1], s[kDen1] * s[kDen1] - (s[kDen0] * 2.0L) * s[kDen2]) << i;
    EXPECT_EQ(w[kDen2], s[kDen2] * s[kDen2]) << i;
  }
}

// Elliptic high-pass and band-stop of odd order: the real pole's section
// carries its zero at s = 0 (high-pass) or s² + C (band-stop).
TEST(DesignTransform, EllipticOddSections) {
  const AnalogueFilter high = transformPrototype(designPrototype(
      {FilterType::HighPass, Approximation::Elliptic, {0.2L, 0, 0.3L, 0}, 0.1L, 45}));
  const Sextet& odd = high.sections[high.lastSection];
  EXPECT_EQ(high.lastSection, 2);
  EXPECT_EQ(odd[kNum0], 0.0L);
  EXPECT_GT(odd[kNum1], 0.0L);
  EXPECT_EQ(odd[kDen2], 0.0L);

  const AnalogueFilter stop = transformPrototype(designPrototype(
      {FilterType::BandStop, Approximation::Elliptic, {0.3L, 0.7L, 0.2L, 0.8L}, 0.1L, 45}));
  const DesignScales& scales = stop.prototype.scales;
  ASSERT_EQ(stop.lastSection, stop.lastPair + 1);
  const Sextet& notch = stop.sections[stop.lastSection];
  EXPECT_EQ(notch[kNum1], 0.0L);
  EXPECT_EQ(notch[kNum0], notch[kNum2] * scales.C);
  EXPECT_EQ(notch[kDen0], notch[kDen2] * scales.C);
}

}  // namespace
}  // namespace iir
