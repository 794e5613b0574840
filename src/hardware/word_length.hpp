// The shortest coefficient word that still meets the specification.
//
// The cascade quantised at W (the coefficients the magnitude plot and the
// ROM map use) meets the mask when its loss stays within Ap over every pass
// band and at least Aa over every stop band, to kMaskToleranceDb. The loss
// is measured on a grid over the bands, refined by golden-section search
// around the band edges and every sampled local extreme (the ripple peaks and
// the stop-band lobes).
#pragma once

#include <vector>

#include "design/filter_record.hpp"
#include "hardware/da_cascade.hpp"

namespace iir::hw {

inline constexpr Real kMaskToleranceDb = 1e-3L;
inline constexpr int kShortestWord = 2;
inline constexpr int kLongestWord = 63;

// A band of digital angles ω in [0, π] and what its loss must satisfy.
struct MaskBand {
  Real lo = 0, hi = 0;
  bool pass = false;  // loss ≤ limit; else loss ≥ limit
  Real limit = 0;     // dB
};

// The pass and stop bands of a complete design, with Ap and the requested Aa.
std::vector<MaskBand> maskOf(const FilterRecord& record, Real aa);

// The largest violation of the mask in dB (≤ 0 when it is met), from the
// quantised coefficients of the cascade.
Real maskViolation(const DaCascade& cascade, const std::vector<MaskBand>& mask);

// The smallest W in 2..63 such that the cascade quantised at W and at every
// longer word meets the mask, or 0 when even 63 bits do not. The record is
// left quantised at that W (at its own word length when there is none).
int minWordLength(FilterRecord& record, Real aa);

}  // namespace iir::hw
