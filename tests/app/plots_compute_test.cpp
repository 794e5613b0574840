// Magnitude rows and titles, the cosine form, and the simulated step and
// impulse responses of hand-made cascades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plots/magnitude_plot.hpp"
#include "plots/time_response.hpp"
#include "support/hand_record.hpp"

namespace iir::plots {
namespace {

// A cascade of quantised digital sections, slots a2, a1, a0, b2, b1, b0.
using iir::testing::addSection;
using iir::testing::emptyCascade;

constexpr int kVgaWidth = 479;   // PW on VGA
constexpr int kVgaHeight = 359;  // PH on VGA

Real kFor(Real maxy, int h) { return (10 / std::log(10.0L)) * h / maxy; }

TEST(MagnitudeRow, ConvertsAttenuationToRowsAndClipsOutsideThePlotArea) {
  const int h = kVgaHeight;
  const Real k80 = kFor(80, h);
  struct Case {
    const char* what;
    Real F;
    Real k;
    int row;
  };
  const Case cases[] = {
      {"0 dB on the top edge", 1, k80, 0},
      {"20 dB is 89.75 px down, rounded", 0.01L, k80, 90},
      {"80 dB on the bottom edge", 1e-8L, k80, h},
      {"gain above 0 dB runs along the top, outside", 10, k80, -1},
      {"just below maxy rounds onto the edge", 1.0000001e-8L, k80, h},
      {"below maxy runs along the bottom, outside", 1e-9L, k80, h + 1},
      {"zero of transmission", 0, k80, h + 1},
      {"below 1e-50 counts as zero even with a huge scale", 1e-51L, kFor(1e6L, h), h + 1},
      {"NaN from a degenerate section", std::numeric_limits<Real>::quiet_NaN(), k80, h + 1},
      // A tiny maxy makes v far larger than any int: it must clip, not wrap.
      {"tiny maxy, attenuated point", 0.5L, kFor(1e-30L, h), h + 1},
      {"tiny maxy, amplified point", 2, kFor(1e-30L, h), -1},
      {"scale overflowed to infinity, exact 0 dB", 1, kFor(1e-4940L, h), 0},
      {"scale overflowed to infinity, attenuated", 0.5L, kFor(1e-4940L, h), h + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(magnitudeRow(c.F, c.k, h), c.row) << c.what;
}

TEST(MagnitudeTitle, NamesThePartialCascades) {
  EXPECT_EQ(magnitudeTitle(0, 0), "АЧХ ФИЛЬТРА");
  EXPECT_EQ(magnitudeTitle(0, 4), "АЧХ 1-го ЗВЕНА");
  EXPECT_EQ(magnitudeTitle(1, 4), "АЧХ 2 ЗВЕНЬЕВ");
  EXPECT_EQ(magnitudeTitle(2, 4), "АЧХ 3 ЗВЕНЬЕВ");
  EXPECT_EQ(magnitudeTitle(4, 4), "АЧХ ФИЛЬТРА");
  EXPECT_EQ(magnitudeTitle(10, 20), "АЧХ 11 ЗВЕНЬЕВ");
}

TEST(CosineForm, HoldsTheSquaredMagnitudePolynomialsAndRestores) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.25L, 0.5L, 0.25L, 1, -0.5L, 0.25L);
  addSection(r, 0, 0.3L, 0.3L, 0, 1, -0.4L);  // first order: a0 = b0 = 0
  const auto before = r.quantised;
  const auto cosine = cosineForm(r);
  // Numerator c = (a2, a1, a0) = (0.25, 0.5, 0.25).
  EXPECT_EQ(cosine[0][0], 0.375L);
  EXPECT_EQ(cosine[0][1], 0.5L);
  EXPECT_EQ(cosine[0][2], 0.125L);
  // First-order denominator (b2, b1, b0) = (-0.4, 1, 0): |1 - 0.4 e^-jw|².
  EXPECT_EQ(cosine[1][3], -0.4L * -0.4L + 1);
  EXPECT_EQ(cosine[1][4], 2 * 1 * -0.4L);
  EXPECT_EQ(cosine[1][5], 0);
  EXPECT_EQ(r.quantised, before);
  EXPECT_EQ(r.lastSection, 1);
}

TEST(MagnitudePages, OnePagePerPartialCascadeInModeZeroAndTheRecordIsRestored) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.1L, 0, 0, 1, 0, 0);  // a flat 20 dB
  for (int i = 0; i < 4; ++i) addSection(r, 1, 0, 0, 1, 0, 0);
  const auto before = r.quantised;

  const auto pages = computeMagnitudePages(r, {0, 1, 80, 0}, kVgaWidth, kVgaHeight);
  ASSERT_EQ(pages.size(), 5u);
  const char* titles[] = {"АЧХ 1-го ЗВЕНА", "АЧХ 2 ЗВЕНЬЕВ", "АЧХ 3 ЗВЕНЬЕВ", "АЧХ 4 ЗВЕНЬЕВ",
                          "АЧХ ФИЛЬТРА"};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(pages[j].title, titles[j]);
    ASSERT_EQ(pages[j].rows.size(), 480u);
    for (int row : pages[j].rows) ASSERT_EQ(row, 90);
  }
  EXPECT_EQ(r.quantised, before);
  EXPECT_EQ(r.lastSection, 4);

  const auto whole = computeMagnitudePages(r, {0, 1, 80, 1}, kVgaWidth, kVgaHeight);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].title, "АЧХ ФИЛЬТРА");
}

TEST(MagnitudePages, ASingleSectionIsTheWholeFilterInEitherMode) {
  FilterRecord r = emptyCascade();
  // (1 + z^-1)² / 4: 0 dB at DC, a double zero at the Nyquist frequency.
  addSection(r, 0.25L, 0.5L, 0.25L, 1, 0, 0);
  for (int mode : {0, 1}) {
    const auto pages = computeMagnitudePages(r, {0, 1, 80, mode}, kVgaWidth, kVgaHeight);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, "АЧХ ФИЛЬТРА");
    EXPECT_EQ(pages[0].rows.front(), 0);
    EXPECT_EQ(pages[0].rows.back(), kVgaHeight + 1);  // the zero, below the bottom edge
    // |H|² = cos⁴(w/2): 6.02 dB at w = π/2 (column 239.5), that is 27.0 px.
    EXPECT_NEAR(pages[0].rows[240], 27, 1);
  }
}

TEST(MagnitudePages, TheCurveBeyondTheNyquistFrequencyMirrorsIt) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.25L, 0.5L, 0.25L, 1, -0.5L, 0.3L);
  const auto pages = computeMagnitudePages(r, {0, 2, 80, 1}, 480, kVgaHeight);
  const auto& rows = pages[0].rows;
  ASSERT_EQ(rows.size(), 481u);
  for (int p = 0; p <= 480; p += 40) EXPECT_EQ(rows[p], rows[480 - p]) << p;
}

// --- time responses ---

TEST(TimeResponse, FirstSamplesOfASecondOrderSection) {
  FilterRecord r = emptyCascade();
  const Real a0 = 0.3L, a1 = -0.2L, a2 = 0.1L, b1 = -0.9L, b2 = 0.4L;
  addSection(r, a0, a1, a2, 1, b1, b2);

  const TimeResponse impulse = simulateTimeResponse(r, false, 239);
  ASSERT_EQ(impulse.samples.size(), 240u);
  EXPECT_EQ(impulse.samples[0], a0);
  EXPECT_EQ(impulse.samples[1], a1 - b1 * a0);
  const Real y1 = impulse.samples[1];
  EXPECT_EQ(impulse.samples[2], (a2 - b2 * a0) - b1 * y1);

  const TimeResponse step = simulateTimeResponse(r, true, 239);
  EXPECT_EQ(step.samples[0], a0);
  EXPECT_EQ(step.samples[1], (a1 + a0) - b1 * a0);
  // The step response settles at the DC gain (a0 + a1 + a2)/(1 + b1 + b2).
  EXPECT_NEAR(step.samples.back(), (a0 + a1 + a2) / (1 + b1 + b2), 1e-12L);
}

TEST(TimeResponse, FirstOrderSectionAndCascade) {
  FilterRecord r = emptyCascade();
  // First order when the quantised b0 is not exactly 1: (a1 + a2 z^-1)/(1 + b2 z^-1).
  addSection(r, 0, 0.5L, 0.25L, 0, 1, -0.5L);
  const TimeResponse one = simulateTimeResponse(r, false, 3);
  EXPECT_EQ(one.samples[0], 0.5L);
  EXPECT_EQ(one.samples[1], 0.25L + 0.5L * 0.5L);
  EXPECT_EQ(one.samples[2], 0.5L * 0.5L);

  // A second section sees the first one's output of the same sample.
  FilterRecord two = emptyCascade();
  addSection(two, 0, 0.5L, 0.25L, 0, 1, -0.5L);
  two.quantised[1] = two.quantised[0];
  two.lastSection = 1;
  const TimeResponse cascade = simulateTimeResponse(two, false, 3);
  EXPECT_EQ(cascade.samples[0], 0.25L);
  EXPECT_EQ(cascade.samples[1], 0.25L * 0.5L + 0.5L * 0.5L + 0.5L * 0.25L);
  EXPECT_EQ(cascade.ymax, 0.25L + 0.25L);
}

TEST(TimeResponse, ZeroNumeratorsGiveAConstantOutput) {
  FilterRecord r = emptyCascade();
  addSection(r, 0, 0, 0, 1, -0.5L, 0.25L);
  addSection(r, 0.5L, 0, 0, 1, 0, 0);
  for (bool step : {false, true}) {
    const TimeResponse t = simulateTimeResponse(r, step, 239);
    EXPECT_FALSE(t.varied()) << step;
    EXPECT_EQ(t.ymin, 0);
  }
}

TEST(TimeResponse, DisplayRoundingShowsTheWordLengthSteps) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.3L, -0.2L, 0.1L, 1, -0.9L, 0.4L);
  TimeResponse t = simulateTimeResponse(r, true, 239);
  const TimeResponse raw = t;
  // M = ymax (about 0.68..1.2): E = floor(log2 M) + 1; the step is 2^(E+1-W).
  const int E = std::ilogb(std::fabs(t.ymax) >= std::fabs(t.ymin) ? t.ymax : t.ymin) + 1;
  const int W = 6;
  roundForDisplay(t, W);
  const Real q = std::ldexp(1.0L, E + 1 - W);
  for (std::size_t n = 0; n < t.samples.size(); ++n) {
    const Real units = t.samples[n] / q;
    EXPECT_EQ(units, std::nearbyint(units)) << n;
    EXPECT_LE(std::fabs(t.samples[n] - raw.samples[n]), q) << n;
  }
  // With 63 bits the rounding does not move any sample by a visible amount.
  TimeResponse fine = raw;
  roundForDisplay(fine, 63);
  EXPECT_EQ(timeResponseRows(fine, kVgaHeight), timeResponseRows(raw, kVgaHeight));
}

TEST(TimeResponse, RowsSpanThePlotHeight) {
  TimeResponse t;
  // s = 179.5: y = 0 sits at 179.5 above the bottom, rounded to even (180).
  t.samples = {0, 1, -1, 0.5L};
  t.ymin = -1;
  t.ymax = 1;
  EXPECT_EQ(timeResponseRows(t, 359), (std::vector<int>{179, 0, 359, 90}));
}

TEST(TimeResponse, RowsStayInThePlotAreaWhateverTheSamples) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Real> samples;
    Real ymin, ymax;
  };
  const Case cases[] = {
      {"non-finite samples", {nan, inf, -inf, 0.5L}, 0, 1},
      {"an infinite extreme", {0, inf}, 0, inf},
      {"extremes the wrong way round", {0, 1}, 1, 0},
      {"a span too wide for the scale", {-1e4932L, 1e4932L}, -1e4932L, 1e4932L},
  };
  for (const Case& c : cases) {
    TimeResponse t;
    t.samples = c.samples;
    t.ymin = c.ymin;
    t.ymax = c.ymax;
    for (int row : timeResponseRows(t, 359)) {
      EXPECT_GE(row, 0) << c.what;
      EXPECT_LE(row, 359) << c.what;
    }
  }
}

TEST(TimeResponse, ExtremesMergedByRoundingGiveAFlatLineInTheMiddle) {
  TimeResponse t;
  t.samples = {0.5L, 0.5001L, 0.5L};
  t.ymin = 0.5L;
  t.ymax = 0.5001L;
  ASSERT_TRUE(t.varied());
  roundForDisplay(t, 1);  // one bit: nothing but the sign survives
  EXPECT_EQ(t.ymin, t.ymax);
  EXPECT_EQ(timeResponseRows(t, 359), (std::vector<int>{179, 179, 179}));
}

}  // namespace
}  // namespace iir::plots
