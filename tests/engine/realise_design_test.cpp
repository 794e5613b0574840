// The realised cascade of complete designs, measured from its quantised
// coefficients: the specification's mask and the partial-cascade gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "design_expect.hpp"
#include "engine/design_filter.hpp"
#include "realise_fixture.hpp"
#include "support/design_case.hpp"

namespace iir {
namespace {

using test::digitalGainSquared;
using test::toDb;

using ::iir::testing::DesignCase;

const Approximation kAll[] = {Approximation::Butterworth, Approximation::Chebyshev,
                              Approximation::Elliptic};

std::vector<DesignCase> designGrid() {
  struct Shape {
    const char* name;
    FilterType type;
    Edges edges;
  };
  const Shape shapes[] = {
      {"low-pass", FilterType::LowPass, {0.3L, 0, 0.2L, 0}},
      {"low-pass narrow", FilterType::LowPass, {0.06L, 0, 0.05L, 0}},
      {"high-pass", FilterType::HighPass, {0.6L, 0, 0.7L, 0}},
      {"band-pass", FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}},
      {"band-pass asymmetric", FilterType::BandPass, {0.1L, 0.45L, 0.15L, 0.3L}},
      {"band-stop", FilterType::BandStop, {0.3L, 0.7L, 0.2L, 0.8L}},
      {"band-stop narrow", FilterType::BandStop, {0.42L, 0.47L, 0.4L, 0.5L}},
  };
  const std::pair<Real, Real> masks[] = {{0.5L, 40}, {1, 60}, {0.1L, 25}};
  std::vector<DesignCase> grid;
  for (const Shape& s : shapes) {
    for (Approximation a : kAll) {
      for (auto [ap, aa] : masks) grid.push_back({s.name, a, s.type, s.edges, ap, aa});
    }
  }
  return grid;
}

bool inPassBand(const DesignCase& c, Real f) { return test::inPassBand(c.type, c.edges, f); }
bool inStopBand(const DesignCase& c, Real f) { return test::inStopBand(c.type, c.edges, f); }

// "band-pass asymmetric", Elliptic, Ap 0.5, Aa 40 → band_pass_asymmetric_Elliptic_Ap0_5_Aa40.
std::string caseName(const ::testing::TestParamInfo<DesignCase>& info) {
  static const char* const kNames[] = {"Butterworth", "Chebyshev", "Elliptic"};
  const DesignCase& c = info.param;
  std::ostringstream text;
  text << c.name << '_' << kNames[static_cast<int>(c.approximation)] << "_Ap"
       << static_cast<double>(c.ap) << "_Aa" << static_cast<double>(c.aa);
  std::string name = text.str();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class RealisedDesign : public ::testing::TestWithParam<DesignCase> {};

// Each grid case is sampled at f = j/6000 for j = 0..6000, a fraction of the Nyquist frequency, so
// both band edges 0 and 1 are included. The whole cascade is checked against the mask, and each
// shorter partial cascade is checked for a gain peak of 1.
TEST_P(RealisedDesign, MeetsTheMaskAndEveryPartialCascadePeaksAtOne) {
  constexpr int kPoints = 6000;
  constexpr Real kDbTolerance = 1e-6L;
  constexpr Real kGainTolerance = 1e-9L;
  const DesignCase& c = GetParam();
  auto r = testing::designFilter(c);
  // Refused designs are skipped here; how many may be refused is bounded by
  // MostOfTheGridIsDesignable.
  if (r.refused()) return;  // how many may be refused: MostOfTheGridIsDesignable
  const int S = r.lastSection;
  ASSERT_EQ(r.wordLength, 63);
  for (int i = 0; i <= S; ++i) {
    // Slot kDen2 holds b0. A first-order section is stored one delay down with b0 = 0, so only
    // second-order sections must have b0 quantise to exactly 1.
    if (r.sections[i][kDen2] != 0) {
      ASSERT_EQ(r.quantised[i][kDen2], 1) << "b0, section " << i;
    }
  }
  // worstPass starts at 0 and keeps the largest loss. worstStop starts huge and keeps the
  // smallest, so an empty band leaves it at 1e300 and it still passes.
  Real worstPass = 0, worstStop = 1e300L;
  // Only partial cascades 0..S-1 are tracked; the full cascade's level is judged by the mask
  // instead.
  std::vector<Real> partialPeak(S + 1, 0);
  for (int j = 0; j <= kPoints; ++j) {
    const Real f = static_cast<Real>(j) / kPoints;
    const Real omega = std::numbers::pi_v<Real> * f;
    for (int k = 0; k < S; ++k) {
      partialPeak[k] = std::max(partialPeak[k], digitalGainSquared(r.quantised, k, omega));
    }
    // Loss in dB is -10·log10|H|², so a squared gain of 1e-4 gives a loss of 40 dB.
    const Real loss = -toDb(digitalGainSquared(r.quantised, S, omega));
    if (inPassBand(c, f)) worstPass = std::max(worstPass, loss);
    if (inStopBand(c, f)) worstStop = std::min(worstStop, loss);
  }
  EXPECT_LE(worstPass, c.ap + kDbTolerance);
  EXPECT_GE(worstStop, c.aa - kDbTolerance);
  EXPECT_GE(r.achievedAttenuation, c.aa - kDbTolerance);
  EXPECT_TRUE(std::isfinite(r.achievedAttenuation));
  for (int k = 0; k < S; ++k) {
    EXPECT_LE(partialPeak[k], 1 + kGainTolerance) << "sections 0.." << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Grid, RealisedDesign, ::testing::ValuesIn(designGrid()), caseName);

// The grid holds 7 shapes × 3 approximations × 3 masks = 63 cases, and more than 50 of them must
// be designed.
TEST(RealisedDesigns, MostOfTheGridIsDesignable) {
  int designed = 0;
  for (const DesignCase& c : designGrid()) designed += testing::designFilter(c).refused() ? 0 : 1;
  EXPECT_GT(designed, 50);
}

TEST(RealisedDesigns, OddOrderSectionShapes) {
  // Odd-order Butterworth designs: the low-pass ends with a first-order
  // section (a1 = a2), the high-pass too (a2 = −a1); as a band-pass the same
  // order has only biquads.
  int odd = 0;
  // Sweeping Aa from 30 to 40 dB changes the Butterworth order, so some of these designs have an
  // odd order.
  for (Real aa = 30; aa <= 40; aa += 1) {
    auto lp =
        designFilter(Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, aa);
    const Sextet& last = lp.sections[lp.lastSection];
    // A last section with b0 = 1 is a biquad, so the order is even and there is nothing to check.
    if (last[kDen2] == 1) continue;  // even order
    ++odd;
    // Equal slots kNum1 and kNum0 give a1·z⁻¹(1 + z⁻¹), a zero at z = −1. The leading numerator
    // and denominator slots are 0 because the section is shifted by one delay.
    EXPECT_EQ(last[kNum2], 0);
    EXPECT_EQ(last[kDen2], 0);
    EXPECT_EQ(last[kDen1], 1);
    EXPECT_EQ(last[kNum1], last[kNum0]);

    auto hp =
        designFilter(Approximation::Butterworth, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 1, aa);
    const Sextet& hpLast = hp.sections[hp.lastSection];
    ASSERT_EQ(hpLast[kDen2], 0);
    // Here a2 = −a1 gives a1·z⁻¹(1 − z⁻¹), a zero at z = 1, as a high-pass needs.
    EXPECT_EQ(hpLast[kNum0], -hpLast[kNum1]);

    auto bp = designFilter(Approximation::Butterworth, FilterType::BandPass,
                           {0.2L, 0.6L, 0.3L, 0.5L}, 1, aa);
    for (int i = 0; i <= bp.lastSection; ++i) EXPECT_EQ(bp.sections[i][kDen2], 1);
  }
  EXPECT_GT(odd, 0);
}

TEST(RealisedDesigns, RequantisingLongerEqualsQuantisingDirectly) {
  auto r =
      designFilter(Approximation::Elliptic, FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}, 1, 50);
  ASSERT_FALSE(r.refused());
  const auto at63 = r.quantised;
  const auto rom63 = r.rom;
  const int bits63 = r.romIntegerBits();
  // Requantising to 12 bits must change the coefficients but not the ROM's integer bits. Going
  // back to 63 bits must then give exactly the tables first produced at 63 bits.
  r = quantised(r, 12);
  EXPECT_NE(r.quantised, at63);
  EXPECT_EQ(r.romIntegerBits(), bits63);
  r = quantised(r, 63);
  EXPECT_EQ(r.quantised, at63);
  EXPECT_EQ(r.rom, rom63);
}

}  // namespace
}  // namespace iir
