// Headroom: how far a full-scale input can drive each partial cascade.
//
// For an input bounded by 1 the output of a linear filter is bounded by the
// sum of the absolute values of its impulse response, Σ|h(n)|, and an input
// of alternating signs matched to h reaches it. So after sections 0..k an
// input amplitude below 1/G_k cannot overflow those sections (apart from
// the rounding of the data path), and one above may. The filter is the one
// the ROM holds: each single-coefficient ROM word times 2^(Er+1−W).
#pragma once

#include <string>
#include <vector>

#include "hardware/da_cascade.hpp"

namespace iir::hw {

// Impulse-response samples summed at most: a pole this close to the unit
// circle that its response has not died away by then leaves the sum a lower
// bound.
inline constexpr long kPeakGainTerms = 1L << 22;

struct PeakGain {
  Real gain = 0;         // Σ|h(n)| of sections 0..k
  bool complete = true;  // false: the response had not died away, gain is a lower bound
};

// One entry per partial cascade 0..k of the ROM's filter, k = 0..sections−1.
std::vector<PeakGain> partialCascadeGains(const DaCascade& cascade);

// The largest input amplitude (a fraction of full scale) that overflows none
// of the partial cascades: 1/max G_k, at most 1; 0 when a gain is unbounded.
// Where a gain is only a lower bound this is an upper bound: some input of
// that amplitude may already overflow.
Real safeAmplitude(const std::vector<PeakGain>& gains);

// One line for a report: the gains and the safe amplitude.
std::string peakGainsLine(const std::vector<PeakGain>& gains);

}  // namespace iir::hw
