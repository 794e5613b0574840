// The checks of the plot range dialog's values.
#include <gtest/gtest.h>

#include "plots/plot_range.hpp"
#include "session/settings.hpp"

namespace iir::plots {
namespace {

// The approximation is passed to acceptPlotRange as a plain number. In the table below, only the
// Butterworth code lets maxf go past 2.
constexpr std::uint16_t kButterworth = 0, kChebyshev = 1, kElliptic = 2;

// Each case sets the three range texts and an approximation, then checks only whether the range is
// accepted. In these cases minf must stay below maxf, maxy must lie above 0 and below 200, and
// maxf may reach 2 for elliptic and Chebyshev but 1e9 for Butterworth.
TEST(PlotRange, ChecksTheValuesAgainstEachOther) {
  struct Case {
    const char* minf;
    const char* maxf;
    const char* maxy;
    std::uint16_t approximation;
    bool accepted;
  };
  // An empty minf alone is accepted. Empty minf and maxf together are refused, just as the equal
  // pair 0.5 and 0.5 is.
  const Case cases[] = {
      {"0", "1", "80", kElliptic, true},  // the defaults
      {"0.5", "0.5", "80", kElliptic, false},
      {"0.6", "0.5", "80", kElliptic, false},
      {"0", "2", "80", kElliptic, true},
      {"0", "2", "80", kChebyshev, true},
      {"0", "2", "80", kButterworth, true},
      {"0", "2.5", "80", kElliptic, false},
      {"0", "2.5", "80", kChebyshev, false},
      {"0", "2.5", "80", kButterworth, true},
      {"0", "1e9", "80", kButterworth, true},
      {"0", "1.000001e9", "80", kButterworth, false},
      {"0", "1", "200", kElliptic, false},
      {"0", "1", "0", kElliptic, false},
      {"0", "1", "199.9", kElliptic, true},
      {"0", "1", "", kElliptic, false},  // an empty text converts to 0
      {"0", "1", "-5", kElliptic, false},
      {"-3", "1", "80", kElliptic, true},  // minf has no lower limit of its own
      {"", "1", "80", kElliptic, true},
      {"", "", "80", kElliptic, false},
  };
  for (const Case& c : cases) {
    PlotSettingsRecord s;
    s.minf = c.minf;
    s.maxf = c.maxf;
    s.maxy = c.maxy;
    EXPECT_EQ(acceptPlotRange(s, c.approximation).has_value(), c.accepted)
        << c.minf << " " << c.maxf << " " << c.maxy << " approximation " << c.approximation;
  }
}

// The returned range carries the converted numbers and passes the mode through unchanged. 0.25 and
// 1.5 are exact in binary, so exact equality with the long double literals holds.
TEST(PlotRange, CarriesTheConvertedValuesAndTheMode) {
  PlotSettingsRecord s;
  s.minf = "0.25";
  s.maxf = "1.5";
  s.maxy = "60";
  s.mode = 0;
  const auto range = acceptPlotRange(s, kElliptic);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->minf, 0.25L);
  EXPECT_EQ(range->maxf, 1.5L);
  EXPECT_EQ(range->maxy, 60);
  EXPECT_EQ(range->mode, 0);
}

}  // namespace
}  // namespace iir::plots
