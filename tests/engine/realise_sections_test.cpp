// Section building: bilinear transformation, normalisation and the achieved
// stop-band attenuation; and the squared-magnitude evaluator.
#include <gtest/gtest.h>

#include <cmath>

#include "realise_fixture.hpp"

namespace iir {
namespace {

using test::digitalGainSquared;
using test::handFilter;
using test::partialF;
using test::setAnalogue;

// Third-order Butterworth-like low-pass: a biquad and a first-order section.
void thirdOrderLowPass(AnalogueFilter& r) {
  r.lastSection = 1;
  setAnalogue(r, 0, {0.5L, 0, 0, 1, 1, 1});
  setAnalogue(r, 1, {2, 0, 0, 1, 1, 0});
  r.prototype.prewarped[kFa1] = 2 * std::tan(0.3L * std::numbers::pi_v<Real> / 2);
}

TEST(SquaredMagnitude, PartialCascadesAndEmptyCascade) {
  AnalogueFilter r = handFilter();
  thirdOrderLowPass(r);
  const Real w = 0.7L;
  const Real s0 = 0.25L / ((1 - w * w) * (1 - w * w) + w * w);
  const Real s1 = 4 / (1 + w * w);
  EXPECT_NEAR(partialF(r, 0, w), s0, 1e-15L);
  EXPECT_NEAR(partialF(r, 1, w), s0 * s1, 1e-15L);
  EXPECT_EQ(partialF(r, -1, w), 1.0L);
}

TEST(SectionBuilding, DigitalResponseMatchesTheAnalogueOneAtPrewarpedFrequencies) {
  // F at Ω = 2·tan(ω/2) of the analogue cascade must equal the digital
  // cascade at ω.
  AnalogueFilter r = handFilter();
  thirdOrderLowPass(r);
  const Real omegas[] = {0.05L, 0.4L, 1.3L, 2.9L};
  Real analogue[4];
  for (int i = 0; i < 4; ++i) analogue[i] = partialF(r, 1, 2 * std::tan(omegas[i] / 2));
  const DigitalCascade d = buildSections(r);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(digitalGainSquared(d.sections, 1, omegas[i]) / analogue[i], 1, 1e-15L)
        << "ω = " << static_cast<double>(omegas[i]);
  }
}

TEST(SectionBuilding, FirstOrderSectionsAndNormalisation) {
  AnalogueFilter analogueLowPass = handFilter();
  thirdOrderLowPass(analogueLowPass);
  analogueLowPass.sections[5] = {7, 7, 7, 7, 7, 7};  // beyond S: must not be touched
  const DigitalCascade lp = buildSections(analogueLowPass);
  const Sextet& biquad = lp.sections[0];
  EXPECT_EQ(biquad[kDen2], 1) << "b0 of a biquad is exactly 1";
  const Sextet& first = lp.sections[1];
  // 2/(1 + s) → 2·(1 + z⁻¹)/(3 − z⁻¹), normalised by 3.
  EXPECT_EQ(first[kNum2], 0);             // a0
  EXPECT_EQ(first[kDen2], 0);             // b0
  EXPECT_EQ(first[kDen1], 1);             // b1
  EXPECT_EQ(first[kNum1], first[kNum0]);  // a1 = a2
  EXPECT_NEAR(first[kNum1], 2.0L / 3, 1e-18L);
  EXPECT_NEAR(first[kDen0], -1.0L / 3, 1e-18L);  // b2
  EXPECT_EQ(lp.sections[5], (Sextet{7, 7, 7, 7, 7, 7}));

  AnalogueFilter analogueHighPass = handFilter(FilterType::HighPass, 0);  // order one: s/(1 + s)
  setAnalogue(analogueHighPass, 0, {0, 1, 0, 1, 1, 0});
  analogueHighPass.sections[1] = {7, 7, 7, 7, 7, 7};
  const DigitalCascade hp = buildSections(analogueHighPass);
  EXPECT_EQ(hp.sections[0][kNum0], -hp.sections[0][kNum1]);  // a2 = −a1
  EXPECT_EQ(hp.sections[0][kDen1], 1);
  EXPECT_EQ(hp.sections[1], (Sextet{7, 7, 7, 7, 7, 7}));
}

TEST(SectionBuilding, AchievedAttenuationIsTheWorseStopEdge) {
  // A band-pass pair of resonators, the upper stop edge the closer one.
  AnalogueFilter r = handFilter(FilterType::BandPass, 1);
  setAnalogue(r, 0, {0, 0.2L, 0, 1, 0.2L, 1});
  setAnalogue(r, 1, {0, 0.2L, 0, 1, 0.2L, 1});
  r.prototype.prewarped = {0.5L, 1.4L, 0.9L, 1.1L};
  const Real lower = -10 * std::log10(partialF(r, 1, 0.5L));
  const Real upper = -10 * std::log10(partialF(r, 1, 1.4L));
  ASSERT_LT(upper, lower);
  EXPECT_NEAR(buildSections(r).achievedAttenuation, upper, 1e-12L);
}

TEST(SectionBuilding, DegenerateSectionsGiveNoNaN) {
  // A zero exactly on the stop edge (log of zero) and a section with no
  // usable divisor (den1 = den2 = 0 after the transformation).
  AnalogueFilter analogue = handFilter(FilterType::LowPass, 1);
  setAnalogue(analogue, 0, {1, 0, 1, 1, 1, 1});  // (1 + s²): zero at Ω = 1
  setAnalogue(analogue, 1, {1, 0, 0, 0, 0, 0});  // den2 = den1 = 0
  analogue.prototype.prewarped[kFa1] = 1;
  const FilterRecord r = quantised(buildSections(analogue), kMaxWordLength);
  EXPECT_TRUE(std::isfinite(r.achievedAttenuation));
  EXPECT_GE(r.achievedAttenuation, 300);
  for (int i = 0; i <= 1; ++i) {
    for (Real c : r.sections[i]) EXPECT_TRUE(std::isfinite(c));
    for (Real c : r.quantised[i]) EXPECT_TRUE(std::isfinite(c));
  }
}

}  // namespace
}  // namespace iir
