// Gain scaling: every partial cascade 0..k peaks at gain 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/design_stages.hpp"
#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "realise_fixture.hpp"

namespace iir {
namespace {

using test::denseAnalogueMax;
using test::handFilter;
using test::partialF;
using test::setAnalogue;

constexpr Real kPeakTolerance = 1e-9L;

// Butterworth low-pass of order 5 with cut-off Ω = 1 and a gain of 3 in the
// numerators, so that scaling has something to distribute.
void butterworthFifthOrder(AnalogueFilter& r) {
  r.prototype.spec.type = FilterType::LowPass;
  r.lastSection = 2;
  const Real pi = std::numbers::pi_v<Real>;
  for (int m = 0; m < 2; ++m) {
    setAnalogue(r, m, {3, 0, 0, 1, 2 * std::sin((2 * m + 1) * pi / 10), 1});
  }
  setAnalogue(r, 2, {3, 0, 0, 1, 1, 0});
  r.prototype.prewarped[kFp1] = 0.5L;
}

void expectEveryPartialPeakAtOne(const AnalogueFilter& r) {
  for (int k = 0; k <= r.lastSection; ++k) {
    const Real peak = denseAnalogueMax(r, k);
    EXPECT_LE(peak, 1 + kPeakTolerance) << "partial cascade 0.." << k;
    // The grid may straddle a narrow peak; it only has to come close.
    EXPECT_GE(peak, 1 - 1e-3L) << "partial cascade 0.." << k;
  }
}

TEST(GainScaling, ButterworthLowPassPeaksAtOneEverywhere) {
  AnalogueFilter r = handFilter();
  butterworthFifthOrder(r);
  r = scaleGain(r);
  EXPECT_EQ(r.lastSection, 2) << "S is restored";
  EXPECT_NEAR(partialF(r, 2, 0), 1, kPeakTolerance);
  expectEveryPartialPeakAtOne(r);
  // The numerators carry the square root of what the polynomials carry.
  for (int i = 0; i <= 2; ++i) {
    EXPECT_NEAR(r.sections[i][kNum0] * r.sections[i][kNum0], r.response[i][0], 1e-15L);
  }
}

TEST(GainScaling, WholeCascadeSearchesOnlyItsPassBand) {
  struct Case {
    const char* name;
    FilterType type;
    Sextet section;
    Real wp1;
    Real at;  // where the scaled response must be 1
  };
  const Case cases[] = {
      // A single first-order section: the pass-band search alone.
      {"single section", FilterType::LowPass, {2, 0, 0, 1, 1, 0}, 0.5L, 0},
      // A high-pass whose response keeps rising past [Ωp1, 1.5·Ωp1].
      {"rising high-pass", FilterType::HighPass, {0, 0, 3, 1, std::sqrt(2.0L), 1}, 0.2L, 1e10L},
      // Band-stop gain 1 at Ω = 0, 2 at Ω = ∞: only [0, Ωp1] counts.
      {"band-stop lower band", FilterType::BandStop, {1, 0, 2, 1, 1, 1}, 0.3L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalogueFilter r = handFilter(c.type, 0);
    setAnalogue(r, 0, c.section);
    r.prototype.prewarped[kFp1] = c.wp1;
    r = scaleGain(r);
    EXPECT_NEAR(partialF(r, 0, c.at), 1, kPeakTolerance);
  }
}

TEST(GainScaling, DegenerateSectionsStayFinite) {
  // Section 0 has complex stationary points (t1² < 4·t2), section 1 is zero
  // everywhere (maximum g = 0), and the two Butterworth pairs of the second
  // record give only zero candidates (no reference frequency).
  AnalogueFilter odd = handFilter(FilterType::LowPass, 2);
  setAnalogue(odd, 0, {0.5L, 3, 1, 1, 2, 0.5L});
  setAnalogue(odd, 1, {0, 0, 0, 1, 1, 1});
  setAnalogue(odd, 2, {1, 0, 0, 1, 1, 0});
  odd.prototype.prewarped = {2, 0, 0.5L, 0};

  AnalogueFilter flat = handFilter(FilterType::LowPass, 1);
  setAnalogue(flat, 0, {2, 0, 0, 1, std::sqrt(2.0L), 1});
  setAnalogue(flat, 1, {2, 0, 0, 1, std::sqrt(2.0L), 1});
  flat.prototype.prewarped = {2, 0, 0.5L, 0};

  odd = scaleGain(odd);
  flat = scaleGain(flat);
  EXPECT_NEAR(partialF(flat, 0, 0), 1, kPeakTolerance);
  EXPECT_NEAR(partialF(flat, 1, 0), 1, kPeakTolerance);
  for (const AnalogueFilter* scaled : {&odd, &flat}) {
    const FilterRecord r = quantised(buildSections(*scaled), kMaxWordLength);
    for (int i = 0; i <= r.lastSection; ++i) {
      for (Real c : r.sections[i]) EXPECT_TRUE(std::isfinite(c));
      for (Real c : r.quantised[i]) EXPECT_TRUE(std::isfinite(c));
    }
    EXPECT_TRUE(std::isfinite(r.achievedAttenuation));
  }
}

// The candidate search refines only around the best candidate; a partial
// cascade can peak higher elsewhere: between candidates of different
// sections, or far up the axis between the last candidates and Ω = ∞.
TEST(GainScaling, PeaksTheCandidateSearchMissesAreFound) {
  struct Case {
    const char* name;
    Approximation approximation;
    FilterType type;
    Edges edges;  // Fa1, Fa2, Fp1, Fp2
    Real ap, aa;
    int k;          // a partial cascade the search alone leaves above 1
    Real excessDb;  // by at least this much
  };
  const Case cases[] = {
      {"Chebyshev band-stop",
       Approximation::Chebyshev,
       FilterType::BandStop,
       {0.3L, 0.7L, 0.2L, 0.8L},
       0.5L,
       40,
       4,
       0.3L},
      {"Chebyshev band-stop, narrow peak at the pass edge",
       Approximation::Chebyshev,
       FilterType::BandStop,
       {0.044576578225154748L, 0.26617111292987122L, 0.02104832703336848L, 0.95155866777826348L},
       1.3099839149459085L,
       54.747888271800434L,
       2,
       0.02L},
      {"elliptic high-pass, peak far above the pass band",
       Approximation::Elliptic,
       FilterType::HighPass,
       {0.588L, 0, 0.6L, 0},
       0.2L,
       149,
       2,
       1e-5L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalogueFilter filter =
        transformPrototype(designPrototype({c.type, c.approximation, c.edges, c.ap, c.aa}));
    ASSERT_GT(filter.lastSection, c.k);
    const AnalogueFilter searchOnly = scaleGain(filter, false);
    EXPECT_GT(test::toDb(denseAnalogueMax(searchOnly, c.k, 200000)), c.excessDb)
        << "the fixture shows the fault";

    expectEveryPartialPeakAtOne(scaleGain(filter));
  }
}

TEST(GainScaling, ConfirmationLeavesCorrectSearchesBitForBit) {
  struct Case {
    Approximation approximation;
    FilterType type;
    Edges edges;
  };
  const Case cases[] = {
      {Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}},
      {Approximation::Chebyshev, FilterType::HighPass, {0.2L, 0, 0.3L, 0}},
      {Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}},
      {Approximation::Butterworth, FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}},
  };
  for (const Case& c : cases) {
    const AnalogueFilter filter =
        transformPrototype(designPrototype({c.type, c.approximation, c.edges, 1, 40}));
    const AnalogueFilter plain = scaleGain(filter, false);
    for (int k = 0; k < plain.lastSection; ++k) {
      ASSERT_LE(denseAnalogueMax(plain, k), 1 + kPeakTolerance) << "search must be right here";
    }
    const AnalogueFilter checked = scaleGain(filter);
    EXPECT_EQ(plain.sections, checked.sections);
    EXPECT_EQ(plain.response, checked.response);
  }
}

}  // namespace
}  // namespace iir
