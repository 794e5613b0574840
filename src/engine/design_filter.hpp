// The design driver: one run from the specification to the realised cascade,
// the design engine's stages followed by the realisation's.
#pragma once

#include <optional>

#include "design/filter_record.hpp"
#include "design/validate.hpp"

namespace iir {

// Runs the whole design sequence and returns the record, complete or refused,
// quantised at 63 bits. A complete design whose digital cascade misses its
// mask (pass band within [0, Ap], stop band at least Aa, the achieved
// attenuation the true loss at the stop-band edges, all to kMaskToleranceDb,
// engine/mask_check.hpp) is refused with Refusal::kMaskMissed. The
// specification must have passed validateSpecification() (design/validate.hpp).
FilterRecord designFilter(const Specification& spec);
inline FilterRecord designFilter(Approximation approximation, FilterType type, const Edges& edges,
                                 Real ap, Real aa) {
  return designFilter(Specification{type, approximation, edges, ap, aa});
}

// The domain's limits as the help states them.
inline constexpr const char* kDesignDomainHelp =
    "Every design is checked against its mask (pass band within [0, Ap], stop band at\n"
    "least Aa, 0.01 dB) and refused with exit 2 if it misses: band edges within about\n"
    "1e-7 of 0 or of the Nyquist frequency put the poles too near z = 1 or z = -1 for\n"
    "the 80-bit arithmetic, and an elliptic transition narrower than 2^-23 of its edge\n"
    "(1 - k < 2^-23) is too narrow. Edges from 1e-3 to 0.95 with transitions of at\n"
    "least 1e-3 of their edge are always designed.";

// validateSpecification() and then, for a specification it lets through, the
// design itself, made once: the refusal is kMaskMissed when the designed
// cascade misses its mask, kNone when the design is made (it may still be
// refused for its order). The record is there whenever the design was run.
struct CheckedFilter {
  SpecRefusal refusal = SpecRefusal::kNone;
  std::optional<FilterRecord> record;
};
CheckedFilter checkedFilter(const Specification& spec);

}  // namespace iir
