// The minimum word length against a brute-force measurement: the response of
// the quantised sections as complex rational functions of z = e^jω, evaluated
// in quadruple precision on a grid dense near every band edge.
#include "hardware/word_length.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "realise/realise.hpp"
#include "support/design_case.hpp"

namespace iir::hw {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;

// |H(e^jω)|² by Horner's rule in z⁻¹ with 113-bit arithmetic: the terms of
// a polynomial near a root close to z = 1 cancel, and the extra 49 bits keep
// the difference exact far below the dB tolerance.
Real bruteGain(const std::vector<Biquad>& sections, Real w) {
  using Q = __float128;
  const Q c = std::cos(w), s = -std::sin(w);  // z⁻¹
  Q gain = 1;
  for (const Biquad& b : sections) {
    auto norm = [&](Q p0, Q p1, Q p2) {
      // ((p2·z⁻¹ + p1)·z⁻¹ + p0)
      Q re = p2 * c + p1, im = p2 * s;
      const Q re2 = re * c - im * s + p0, im2 = re * s + im * c;
      return re2 * re2 + im2 * im2;
    };
    gain *= norm(b.a0, b.a1, b.a2) / norm(1, b.b1, b.b2);
  }
  return static_cast<Real>(gain);
}

// Largest mask violation in dB on a uniform grid of every band plus points
// approaching each band edge geometrically (down to 1e−12 of the band),
// where the ripples and lobes of sharp filters crowd.
Real bruteViolation(const std::vector<Biquad>& sections, const std::vector<MaskBand>& mask) {
  Real worst = -1e300L;
  for (const MaskBand& band : mask) {
    std::vector<Real> w;
    const Real width = band.hi - band.lo;
    constexpr int kUniform = 1500, kGeometric = 1200;
    for (int j = 0; j <= kUniform; ++j) w.push_back(band.lo + width * j / kUniform);
    for (int k = 0; k <= kGeometric; ++k) {
      const Real d = width * std::pow(10.0L, -k / 100.0L);
      w.push_back(band.lo + d);
      w.push_back(band.hi - d);
    }
    for (Real x : w) {
      const Real g = bruteGain(sections, x);
      const Real loss = g > 0 ? -10 * std::log10(g) : 1e300L;
      worst = std::max(worst, band.pass ? loss - band.limit : band.limit - loss);
    }
  }
  return worst;
}

Real bruteViolation(const DaCascade& c, const std::vector<MaskBand>& mask, Held held) {
  return bruteViolation(heldFilter(c, held), mask);
}

using ::iir::testing::DesignCase;

const DesignCase kCases[] = {
    {"elliptic_lp", Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60},
    {"butterworth_lp_odd",
     Approximation::Butterworth,
     FilterType::LowPass,
     {0.3L, 0, 0.2L, 0},
     1,
     50},
    {"chebyshev_hp", Approximation::Chebyshev, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 0.5L, 50},
    {"elliptic_bp_narrow",
     Approximation::Elliptic,
     FilterType::BandPass,
     {0.28L, 0.36L, 0.3L, 0.34L},
     0.5L,
     70},
    {"chebyshev_bs",
     Approximation::Chebyshev,
     FilterType::BandStop,
     {0.3L, 0.4L, 0.2L, 0.5L},
     1,
     40},
};

// The answer W of one filter: it and the words just above it, where a
// failure would hide, then a few long ones, meet the mask by the brute-force
// measure; W − 1 fails it.
void expectShortest(FilterRecord& record, const std::vector<MaskBand>& mask, Held held, int W) {
  SCOPED_TRACE(held == Held::RomWords ? "ROM words" : "coefficient table");
  ASSERT_GE(W, kShortestWord);
  ASSERT_LE(W, kMaxWordLength);
  for (int longer : {W, W + 1, W + 2, 40, kMaxWordLength}) {
    if (longer > kMaxWordLength || longer < W) continue;
    record = quantised(record, longer);
    EXPECT_LE(bruteViolation(daCascade(record), mask, held), kMaskToleranceDb) << "W=" << longer;
  }
  if (W > kShortestWord) {
    record = quantised(record, W - 1);
    const std::vector<Biquad> f = heldFilter(daCascade(record), held);
    EXPECT_GT(maskViolation(f, mask), kMaskToleranceDb) << "W=" << W - 1;
    // The refined search sees at least what the dense grid sees.
    EXPECT_GE(maskViolation(f, mask) + 1e-9L, bruteViolation(f, mask)) << "W=" << W - 1;
  }
}

class MinWordLengthOf : public ::testing::TestWithParam<DesignCase> {};

TEST_P(MinWordLengthOf, ShortestWordThatAndAllLongerMeetTheMask) {
  const DesignCase& c = GetParam();
  auto record = testing::designFilter(c);
  ASSERT_FALSE(record.refused());
  const auto mask = maskOf(record);
  const MinWordLengths W = minWordLengths(record);
  EXPECT_EQ(record.wordLength, W.romWords);  // left quantised at the ROM's answer
  expectShortest(record, mask, Held::RomWords, W.romWords);
  expectShortest(record, mask, Held::CoefficientTable, W.coefficientTable);
}

INSTANTIATE_TEST_SUITE_P(Designs, MinWordLengthOf, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DesignCase>& info) {
                           return std::string(info.param.name);
                         });

// Designs whose ROM scale Er exceeds the coefficients' E, where the ROM words
// are coarser than the coefficient table, and designs with poles and zeros
// right next to z = 1, where a cosine-form evaluation loses every digit.
struct Known {
  const char* name;
  Approximation approximation;
  FilterType type;
  Edges edges;
  Real ap, aa;
  int romWords, coefficientTable;
};

const Known kKnown[] = {
    {"elliptic_lp_sharp",
     Approximation::Elliptic,
     FilterType::LowPass,
     {0.06L, 0, 0.05L, 0},
     0.1L,
     80,
     23,
     22},
    {"chebyshev_hp",
     Approximation::Chebyshev,
     FilterType::HighPass,
     {0.4L, 0, 0.5L, 0},
     0.5L,
     45,
     18,
     17},
    // k = 0.98: the four-term nome series designs it.
    {"elliptic_lp_next_to_dc",
     Approximation::Elliptic,
     FilterType::LowPass,
     {0.00051L, 0, 0.0005L, 0},
     0.001L,
     140,
     38,
     37},
    {"chebyshev_lp_next_to_dc",
     Approximation::Chebyshev,
     FilterType::LowPass,
     {0.0003L, 0, 0.0001L, 0},
     0.001L,
     120,
     42,
     42},
};

TEST(MinWordLength, KnownDesigns) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(k.name);
    auto record = designFilter(k.approximation, k.type, k.edges, k.ap, k.aa);
    ASSERT_FALSE(record.refused());
    const auto mask = maskOf(record);
    const MinWordLengths W = minWordLengths(record);
    EXPECT_EQ(W.romWords, k.romWords);
    EXPECT_EQ(W.coefficientTable, k.coefficientTable);
    expectShortest(record, mask, Held::RomWords, W.romWords);
    expectShortest(record, mask, Held::CoefficientTable, W.coefficientTable);
  }
}

TEST(MinWordLength, FindsTheViolationBetweenGridSamples) {
  // A narrow stop band of a notch-like band-stop: its lobes are narrower
  // than a coarse grid's spacing, and only the refinement sees the worst
  // of them. Whatever the grid, the refined answer is never below what the
  // brute-force grid demands.
  auto record = designFilter(Approximation::Elliptic, FilterType::BandStop,
                             {0.3L, 0.31L, 0.25L, 0.36L}, 1, 60);
  ASSERT_FALSE(record.refused());
  const auto mask = maskOf(record);
  const int W = minWordLength(record);
  ASSERT_GT(W, kShortestWord);
  for (int shorter = kShortestWord; shorter < W; ++shorter) {
    record = quantised(record, shorter);
    for (Held held : {Held::RomWords, Held::CoefficientTable}) {
      const std::vector<Biquad> f = heldFilter(daCascade(record), held);
      EXPECT_GE(maskViolation(f, mask) + 1e-9L, bruteViolation(f, mask)) << "W=" << shorter;
    }
  }
}

TEST(MinWordLength, RootFormAgreesWithTheDirectResponse) {
  // Far from z = ±1 the direct evaluation is accurate: both agree closely
  // over the whole axis, for second- and first-order sections.
  auto record =
      designFilter(Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 50);
  record = quantised(record, 20);
  for (Held held : {Held::RomWords, Held::CoefficientTable}) {
    const std::vector<Biquad> f = heldFilter(daCascade(record), held);
    // (short of z = −1, where the Butterworth zeros make both vanish)
    for (int j = 0; j < 100; ++j) {
      const Real w = kPi * j / 100;
      const Real want = bruteGain(f, w), got = squaredGain(f, w);
      EXPECT_NEAR(static_cast<double>(got / want), 1.0, 1e-15) << "w=" << static_cast<double>(w);
    }
  }
}

TEST(MinWordLength, RomFilterComesFromTheSingleBitEntries) {
  auto record =
      designFilter(Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 50);
  record = quantised(record, 12);
  const DaCascade c = daCascade(record);
  const std::vector<Biquad> rom = heldFilter(c, Held::RomWords);
  ASSERT_EQ(rom.size(), c.sections.size());
  const Real q = std::ldexp(Real{1}, c.romIntegerBits + 1 - c.wordLength);
  for (std::size_t i = 0; i < rom.size(); ++i) {
    const DaSection& s = c.sections[i];
    EXPECT_EQ(rom[i].a0, s.rom[1] * q);
    EXPECT_EQ(rom[i].a1, s.rom[2] * q);
    EXPECT_EQ(rom[i].b1, -s.rom[8] * q);
    EXPECT_EQ(rom[i].a2, s.firstOrder ? 0 : s.rom[4] * q);
    EXPECT_EQ(rom[i].b2, s.firstOrder ? 0 : -s.rom[16] * q);
    // The same filter within the ROM's step of the ideal coefficients.
    EXPECT_NEAR(static_cast<double>(rom[i].a0), static_cast<double>(s.ideal.a0), double(q));
  }
}

TEST(MinWordLength, UnreachableMaskHasNoWordLength) {
  auto record =
      designFilter(Approximation::Chebyshev, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 40);
  record = quantised(record, 20);
  // Ask for 30 dB more than the design achieves: no word can give it.
  record.spec.aa = record.achievedAttenuation + 30;
  EXPECT_EQ(minWordLength(record), 0);
  EXPECT_EQ(record.wordLength, 20);  // the record keeps its own word length
}

TEST(MinWordLength, MaskBandsFollowTheFilterType) {
  auto bs =
      designFilter(Approximation::Chebyshev, FilterType::BandStop, {0.3L, 0.4L, 0.2L, 0.5L}, 1, 40);
  const auto mask = maskOf(bs);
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
