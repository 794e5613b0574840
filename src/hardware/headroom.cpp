// The impulse runs through the sections in direct form I, in extended
// precision, and every section's |output| is summed as it goes: one pass
// gives all the partial cascades. The run ends once every section's state
// has decayed below 1e−30 of the unit impulse (what remains of the sums is
// then far below anything printed), or when a sum grows past any stable
// filter's (the quantised poles left the unit circle).
#include "hardware/headroom.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "hardware/word_length.hpp"

namespace iir::hw {

namespace {
constexpr Real kDecayed = 1e-30L;
constexpr Real kDiverged = 1e30L;
}  // namespace

std::vector<PeakGain> partialCascadeGains(const DaCascade& cascade) {
  const std::vector<Biquad> sections = heldFilter(cascade, Held::RomWords);
  const std::size_t count = sections.size();
  struct State {
    Real x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  std::vector<State> states(count);
  std::vector<PeakGain> gains(count);
  bool finished = false;
  for (long n = 0; n < kPeakGainTerms && !finished; ++n) {
    Real x = n == 0 ? 1 : 0;
    Real largestState = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Biquad& c = sections[i];
      State& s = states[i];
      const Real y = c.a0 * x + c.a1 * s.x1 + c.a2 * s.x2 - c.b1 * s.y1 - c.b2 * s.y2;
      s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
      gains[i].gain += std::fabs(y);
      largestState = std::max(
          {largestState, std::fabs(s.x1), std::fabs(s.x2), std::fabs(s.y1), std::fabs(s.y2)});
      x = y;
    }
    if (largestState < kDecayed) finished = true;
    if (count > 0 && !(gains.back().gain < kDiverged)) break;
  }
  if (!finished) {
    for (PeakGain& g : gains) {
      g.complete = false;
      if (!(g.gain < kDiverged)) g.gain = std::numeric_limits<Real>::infinity();
    }
  }
  return gains;
}

Real safeAmplitude(const std::vector<PeakGain>& gains) {
  Real largest = 1;
  for (const PeakGain& g : gains) largest = std::max(largest, g.gain);
  return std::isfinite(largest) ? 1 / largest : 0;
}

std::string peakGainsLine(const std::vector<PeakGain>& gains) {
  std::string line = "Headroom: a full-scale input gains at most";
  char text[64];
  for (std::size_t k = 0; k < gains.size(); ++k) {
    if (!std::isfinite(gains[k].gain)) {
      std::snprintf(text, sizeof text, "%s unbounded", k ? "," : "");
    } else {
      std::snprintf(text, sizeof text, "%s %s%.4Lf", k ? "," : "",
                    gains[k].complete ? "" : ">=", gains[k].gain);
    }
    line += text;
  }
  std::snprintf(text, sizeof text, "%.4Lf", safeAmplitude(gains));
  line += " after sections 0..k (sum of |h|); ";
  const bool complete =
      std::all_of(gains.begin(), gains.end(), [](const PeakGain& g) { return g.complete; });
  if (!complete) {
    return line + "the impulse response had not died away after " + std::to_string(kPeakGainTerms) +
           " samples, so no amplitude is known to be safe (" + text +
           " of full scale or more can overflow).";
  }
  return line + "amplitudes up to " + text + " of full scale cannot overflow (rounding aside).";
}

}  // namespace iir::hw
