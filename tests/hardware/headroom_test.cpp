// The headroom of the ROM's filter against impulse responses known in
// closed form.
#include "hardware/headroom.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "hardware/da_cascade.hpp"

namespace iir::hw {
namespace {

// A cascade from single-bit ROM entries at W = 10, Er = 1: word R stands for
// R·2^−8. Entry 1 is a0, 2 is a1, 8 is −b1.
DaCascade cascadeOf(std::initializer_list<std::pair<Real, Real>> numerators,
                    std::initializer_list<Real> poles) {
  DaCascade c;
  c.wordLength = 10;
  c.romIntegerBits = 1;
  auto pole = poles.begin();
  for (const auto& [a0, a1] : numerators) {
    DaSection s;
    s.firstOrder = true;
    s.rom[1] = std::llround(a0 * 256);
    s.rom[2] = std::llround(a1 * 256);
    s.rom[8] = std::llround(*pole++ * 256);  // −b1: the pole itself
    s.rom[4] = s.rom[16] = 99;               // outside a first-order section's memory
    c.sections.push_back(s);
  }
  return c;
}

TEST(Headroom, SumsOfTheImpulseResponses) {
  // (1 + z⁻¹), then 1/(1 − ½z⁻¹): h = 1, 1 and then 1, 3/2, 3/4, 3/8, …
  const std::vector<PeakGain> g = partialCascadeGains(cascadeOf({{1, 1}, {1, 0}}, {0, 0.5L}));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(g[0].complete && g[1].complete);
  EXPECT_NEAR(static_cast<double>(g[0].gain), 2, 1e-15);
  EXPECT_NEAR(static_cast<double>(g[1].gain), 4, 1e-15);
  EXPECT_NEAR(static_cast<double>(safeAmplitude(g)), 0.25, 1e-15);
  const std::string line = peakGainsLine(g);
  EXPECT_NE(line.find("at most 2.0000, 4.0000 after sections 0..k"), std::string::npos) << line;
  EXPECT_NE(line.find("amplitudes up to 0.2500 of full scale cannot overflow"), std::string::npos)
      << line;
  // A pole at −½ alternates the signs; the sum of magnitudes is the same.
  EXPECT_NEAR(static_cast<double>(partialCascadeGains(cascadeOf({{1, 0}}, {-0.5L}))[0].gain), 2,
              1e-15);
}

TEST(Headroom, PolesOnOrOutsideTheCircle) {
  // A pole at 1 never decays: the sum is only a lower bound.
  const std::vector<PeakGain> marginal = partialCascadeGains(cascadeOf({{1, 0}}, {1}));
  EXPECT_FALSE(marginal[0].complete);
  EXPECT_EQ(marginal[0].gain, static_cast<Real>(kPeakGainTerms));
  EXPECT_NE(peakGainsLine(marginal).find(">="), std::string::npos);
  EXPECT_NE(peakGainsLine(marginal).find("no amplitude is known to be safe"), std::string::npos);
  // A pole at 1.5 grows without bound.
  const std::vector<PeakGain> unstable = partialCascadeGains(cascadeOf({{1, 0}}, {1.5L}));
  EXPECT_FALSE(unstable[0].complete);
  EXPECT_TRUE(std::isinf(unstable[0].gain));
  EXPECT_EQ(safeAmplitude(unstable), 0);
  EXPECT_NE(peakGainsLine(unstable).find("unbounded"), std::string::npos);
}

}  // namespace
}  // namespace iir::hw
