// Elliptic designs as the selectivity k approaches 1: the nome beyond its
// four-term series, the order that follows from it, and the narrowest
// transition the arithmetic accepts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/design_stages.hpp"
#include "design/filter_record.hpp"
#include "design/validate.hpp"
#include "design_expect.hpp"

namespace iir {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;
constexpr auto kElliptic = Approximation::Elliptic;

using test::completeEllipticK;

Real complement(Real k) { return std::sqrt((1 - k) * (1 + k)); }

// Selectivity of a low-pass or high-pass as the band-edge normalisation
// computes it.
Real selectivity(FilterType type, Real fa, Real fp) {
  const DesignScales scales = designPrototype({type, kElliptic, {fa, 0, fp, 0}, 0.1L, 45}).scales;
  return scales.k;
}

TEST(EllipticNarrow, NomeIsExpOfMinusPiKPrimeOverK) {
  // exp(−πK′/K), computed independently, to the digits that the rounding of
  // k to the extended format leaves.
  EXPECT_DIGITS(ellipticNome(0.7L), "0.041985198167183335");
  EXPECT_DIGITS(ellipticNome(0.999L), "0.3334554233257867");
  EXPECT_DIGITS(ellipticNome(0.999999L), "0.53744600129366");
  // Up to q0 = 0.036 (k = 0.662) the four-term series is the nome to a few
  // units in the last place; beyond, up to the bound k = 0.99, it stays
  // within 1e-7 of it (DesignDomain.SelectivityBoundOnBothSides).
  const Real q0Limit = 0.0359945437330234063L;  // 1707·q0¹⁶ = 2^−66
  const Real kc = std::pow((1 - 2 * q0Limit) / (1 + 2 * q0Limit), 2.0L);
  const Real kLimit = std::sqrt(1 - kc * kc);
  for (Real k : {kLimit * (1 - 1e-12L), kLimit * (1 + 1e-12L), 0.662L, 0.6620946L}) {
    const Real exact = std::exp(-kPi * completeEllipticK(k) / completeEllipticK(complement(k)));
    EXPECT_NEAR(ellipticNome(k) / exact, 1, 1e-17L) << "k = " << static_cast<double>(k);
  }
}

// The order follows the degree equation n = K(k)·K′(k1)/(K′(k)·K(k1)),
// k1 = 1/√D: ln(16·D) stands for πK′(k1)/K(k1) and exceeds it by about
// 1/(2D), so the order is the true one or, rarely, one more.
TEST(EllipticNarrow, OrderFollowsTheDegreeEquation) {
  struct Case {
    FilterType type;
    Real fa, fp, ap, aa;
  };
  const Case cases[] = {
      {FilterType::LowPass, 0.31L, 0.3L, 0.1L, 45},
      {FilterType::LowPass, 0.3001L, 0.3L, 0.1L, 45},
      {FilterType::LowPass, 0.30001L, 0.3L, 0.1L, 45},
      {FilterType::LowPass, 0.3000001L, 0.3L, 0.1L, 45},
      {FilterType::LowPass, 0.56873247578L, 0.568732L, 0.129L, 75.8L},
      {FilterType::HighPass, 0.049999L, 0.05L, 1, 60},
      {FilterType::HighPass, 0.899999L, 0.9L, 3, 100},
      {FilterType::LowPass, 0.9000001L, 0.9L, 0.01L, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.fa));
    const Real k = selectivity(c.type, c.fa, c.fp);
    const Real D = (std::pow(10.0L, c.aa / 10) - 1) / (std::pow(10.0L, c.ap / 10) - 1);
    const Real k1 = 1 / std::sqrt(D);
    const Real trueOrder = completeEllipticK(complement(k)) * completeEllipticK(k1) /
                           (completeEllipticK(k) * completeEllipticK(complement(k1)));
    const auto r = designFilter(kElliptic, c.type, {c.fa, 0, c.fp, 0}, c.ap, c.aa);
    ASSERT_FALSE(r.refused());
    const int sections = r.lastSection + 1;
    const bool odd = r.sections[r.lastSection][kDen2] == 0;
    const int N = odd ? 2 * sections - 1 : 2 * sections;
    EXPECT_GT(N, trueOrder);
    EXPECT_LT(N, trueOrder + 2);
    EXPECT_GE(r.achievedAttenuation, c.aa - 0.01L);
  }
}

// A transition narrower than 2^−23 of its edge frequency in the prewarped
// scale is refused as outside the arithmetic (alert 17), with S set as for an
// order refusal; just above it the design is made. Low-pass and high-pass at
// Fp = 0.5: that is 1 − k ≈ π·ΔF, so the limit falls at a transition ΔF of
// 2^−23/π ≈ 3.8e-8.
TEST(EllipticNarrow, TransitionsBelowTheLimitAreRefused) {
  int refused = 0, designed = 0;
  for (FilterType type : {FilterType::LowPass, FilterType::HighPass}) {
    for (Real width : {1e-9L, 1e-8L, 3.6e-8L, 3.7e-8L, 3.9e-8L, 4e-8L, 6e-8L, 1e-7L}) {
      const Real fa = type == FilterType::LowPass ? 0.5L + width : 0.5L - width;
      SCOPED_TRACE(static_cast<double>(fa));
      const Real k = selectivity(type, fa, 0.5L);
      const bool tooNarrow = 1 - k < kEllipticGapLimit;
      const SpecRefusal outcome = validateSpecification(kElliptic, type, {fa, 0, 0.5L, 0}, 1, 20);
      const auto r = designFilter(kElliptic, type, {fa, 0, 0.5L, 0}, 1, 20);
      EXPECT_EQ(r.refusal == Refusal::kTransitionTooNarrow, tooNarrow);
      if (tooNarrow) {
        ++refused;
        EXPECT_EQ(outcome, SpecRefusal::kTransitionTooNarrow);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.lastSection, kRefusedOrder);
        for (const Sextet& section : r.sections) {
          for (Real v : section) EXPECT_EQ(v, 0.0L);
        }
      } else {
        ++designed;
        EXPECT_EQ(outcome, SpecRefusal::kNone);
        EXPECT_FALSE(r.refused());
      }
    }
  }
  // Both sides of the limit are reached, at the transition it states.
  EXPECT_EQ(refused, 8);
  EXPECT_EQ(designed, 8);
  // A band-pass from 0.5 to 0.51: B/(Ωp1 + Ωp2) ≈ 0.0157 narrows the
  // transition next to Fp1 = 0.5 to about π·ΔF of its edge, while 1 − k is
  // 64 times wider.
  for (Real width : {2e-8L, 1e-7L}) {
    const Edges edges{0.5L - width, 0.51L + width, 0.5L, 0.51L};
    const AnaloguePrototype r = designPrototype({FilterType::BandPass, kElliptic, edges, 1, 20});
    const DesignScales& scales = r.scales;
    EXPECT_GT(1 - scales.k, 30 * kEllipticGapLimit);
    const Real gap = std::tan(kPi * 0.5L / 2) / std::tan(kPi * (0.5L - width) / 2) - 1;
    EXPECT_EQ(r.refusal == Refusal::kTransitionTooNarrow, gap < kEllipticGapLimit)
        << static_cast<double>(width);
    EXPECT_EQ(validateSpecification(kElliptic, FilterType::BandPass, edges, 1, 20),
              width < 5e-8L ? SpecRefusal::kTransitionTooNarrow : SpecRefusal::kNone);
  }
  // The limit is a property of the elliptic prototype alone.
  EXPECT_EQ(validateSpecification(Approximation::Chebyshev, FilterType::LowPass,
                                  {0.5L + 1e-8L, 0, 0.5L, 0}, 1, 20),
            SpecRefusal::kNone);
}

}  // namespace
}  // namespace iir
