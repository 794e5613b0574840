// Whether a specification lies in the design's arithmetic domain.
//
// The specification dialog already orders the edges for the filter type,
// bounds them (0.99, or no bound for Butterworth) and requires Ap < Aa < 150;
// this is the engine's own check on top of those, for what they let through.
#pragma once

#include <cstdint>

#include "design/filter_record.hpp"

namespace iir {

enum class SpecRefusal : std::uint8_t {
  kNone,                   // designable (the design may still refuse its order)
  kPassRippleNotPositive,  // Ap ≤ 0: ε² = 10^(Ap/10) − 1 is not positive
  kEdgeNotPositive,        // an edge the filter type uses is 0 or below
  kEdgeAtNyquist,          // an edge at or above the Nyquist frequency: tan(ω/2) fails
  kSelectivityTooSmall,    // elliptic: 1 − k² rounds to 1, the nome q0 is 0
  kOutsideArithmetic,      // k not in (0, 1), D not above 1, or the design overflows
  kTransitionTooNarrow,    // elliptic: k too close to 1 to place the poles and zeros
  kMaskMissed,             // the designed cascade misses its mask (engine's checkedFilter)
};

// A short English statement of a refusal, for messages and logs; empty for kNone.
const char* refusalReason(SpecRefusal refusal);

// Checks a specification that passed the dialog's checks; edges Fa1, Fa2,
// Fp1, Fp2.
SpecRefusal validateSpecification(const Specification& spec);
inline SpecRefusal validateSpecification(Approximation approximation, FilterType type,
                                         const Edges& edges, Real ap, Real aa) {
  return validateSpecification(Specification{type, approximation, edges, ap, aa});
}

}  // namespace iir
