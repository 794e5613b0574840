// The minimum word length against a brute-force measurement: the response of
// the quantised sections as complex rational functions of z = e^jω on a dense
// grid.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <vector>

#include "design/filter_record.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"

namespace iir::hw {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;

// Largest mask violation in dB seen on a dense uniform grid of every band.
Real bruteViolation(const DaCascade& c, const std::vector<MaskBand>& mask) {
  Real worst = -1e300L;
  for (const MaskBand& band : mask) {
    constexpr int kPoints = 8000;
    for (int j = 0; j <= kPoints; ++j) {
      const Real w = band.lo + (band.hi - band.lo) * j / kPoints;
      const std::complex<Real> z1 = std::polar<Real>(1, -w);
      std::complex<Real> h = 1;
      for (const DaSection& s : c.sections) {
        const Biquad& q = s.quantised;
        h *= (q.a0 + z1 * (q.a1 + z1 * q.a2)) / (Real{1} + z1 * (q.b1 + z1 * q.b2));
      }
      const Real loss = -10 * std::log10(std::norm(h));
      worst = std::max(worst, band.pass ? loss - band.limit : band.limit - loss);
    }
  }
  return worst;
}

struct Case {
  const char* name;
  Approximation approximation;
  std::uint8_t type;
  Edges edges;
  Real ap, aa;
};

const Case kCases[] = {
    {"elliptic_lp", Approximation::Elliptic, kLowPass, {0.3L, 0, 0.2L, 0}, 1, 60},
    {"butterworth_lp_odd", Approximation::Butterworth, kLowPass, {0.3L, 0, 0.2L, 0}, 1, 50},
    {"chebyshev_hp", Approximation::Chebyshev, kHighPass, {0.2L, 0, 0.3L, 0}, 0.5L, 50},
    {"elliptic_bp_narrow", Approximation::Elliptic, kBandPass, {0.28L, 0.36L, 0.3L, 0.34L}, 0.5L,
     70},
    {"chebyshev_bs", Approximation::Chebyshev, kBandStop, {0.3L, 0.4L, 0.2L, 0.5L}, 1, 40},
};

TEST(MinWordLength, ShortestWordThatAndAllLongerMeetTheMask) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto record = designFilter(c.approximation, c.type, c.edges, c.ap, c.aa);
    ASSERT_FALSE(record->refused());
    const auto mask = maskOf(*record, c.aa);
    const int W = minWordLength(*record, c.aa);
    RecordProperty(c.name, W);
    ASSERT_GE(W, kShortestWord);
    ASSERT_LE(W, kLongestWord);
    EXPECT_EQ(record->wordLength, W);  // left quantised at the answer
    // The answer and the words just above it, where a failure would hide,
    // then a few long ones.
    for (int longer : {W, W + 1, W + 2, W + 3, 32, 48, kLongestWord}) {
      if (longer > kLongestWord) continue;
      quantise(*record, longer);
      EXPECT_LE(bruteViolation(daCascade(*record), mask), kMaskToleranceDb) << "W=" << longer;
    }
    if (W > kShortestWord) {
      quantise(*record, W - 1);
      EXPECT_GT(maskViolation(daCascade(*record), mask), kMaskToleranceDb);
    }
  }
}

TEST(MinWordLength, FindsTheViolationBetweenGridSamples) {
  // A narrow stop band of a notch-like band-stop: its lobes are narrower
  // than the coarse grid's spacing, and only the refinement sees the worst
  // of them. Whatever the grid, the refined answer is never below what the
  // brute-force grid demands.
  auto record = designFilter(Approximation::Elliptic, kBandStop, {0.3L, 0.31L, 0.25L, 0.36L}, 1, 60);
  ASSERT_FALSE(record->refused());
  const auto mask = maskOf(*record, 60);
  const int W = minWordLength(*record, 60);
  ASSERT_GT(W, kShortestWord);
  for (int shorter = kShortestWord; shorter < W; ++shorter) {
    quantise(*record, shorter);
    const DaCascade c = daCascade(*record);
    EXPECT_GE(maskViolation(c, mask) + 1e-9L, bruteViolation(c, mask)) << "W=" << shorter;
  }
}

TEST(MinWordLength, UnreachableMaskHasNoWordLength) {
  auto record = designFilter(Approximation::Chebyshev, kLowPass, {0.3L, 0, 0.2L, 0}, 1, 40);
  quantise(*record, 20);
  // Ask for 30 dB more than the design achieves: no word can give it.
  EXPECT_EQ(minWordLength(*record, record->achievedAttenuation + 30), 0);
  EXPECT_EQ(record->wordLength, 20);  // the record keeps its own word length
}

TEST(MinWordLength, MaskBandsFollowTheFilterType) {
  auto bs = designFilter(Approximation::Chebyshev, kBandStop, {0.3L, 0.4L, 0.2L, 0.5L}, 1, 40);
  const auto mask = maskOf(*bs, 40);
  ASSERT_EQ(mask.size(), 3u);
  EXPECT_TRUE(mask[0].pass);
  EXPECT_EQ(mask[0].lo, 0);
  EXPECT_NEAR(static_cast<double>(mask[0].hi), static_cast<double>(0.2L * kPi), 1e-15);
  EXPECT_FALSE(mask[1].pass);
  EXPECT_EQ(mask[1].limit, 40);
  EXPECT_NEAR(static_cast<double>(mask[1].lo), static_cast<double>(0.3L * kPi), 1e-15);
  EXPECT_NEAR(static_cast<double>(mask[1].hi), static_cast<double>(0.4L * kPi), 1e-15);
  EXPECT_TRUE(mask[2].pass);
  EXPECT_EQ(mask[2].hi, kPi);
  EXPECT_EQ(mask[2].limit, 1);
}

}  // namespace
}  // namespace iir::hw
