// The design driver: one run from the specification to the realised cascade,
// the design engine's stages followed by the realisation's.
#pragma once

#include <memory>

#include "design/filter_record.hpp"
#include "design/validate.hpp"

namespace iir {

// Runs the whole design sequence and returns the record, complete or refused.
// A complete design whose digital cascade misses its mask (pass band within
// [0, Ap], stop band at least Aa, the achieved attenuation the true loss at
// the stop-band edges, all to kMaskToleranceDb, engine/mask_check.hpp) is
// refused with Refusal::kMaskMissed. The specification must have passed
// validateSpecification() (design/validate.hpp).
std::unique_ptr<FilterRecord> designFilter(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa);

// The design sequence up to and including `stopAfter`; `scales`, when given,
// receives k, B, C and D. designFilter() is designStages(..., kComplete).
std::unique_ptr<FilterRecord> designStages(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                           DesignScales* scales = nullptr);

// validateSpecification() and then, for a specification it lets through, the
// design itself: kMaskMissed when the designed cascade would miss its mask,
// kNone when the design may be made (it may still be refused for its order).
SpecRefusal checkSpecification(Approximation approximation, std::uint8_t filterType,
                               const Edges& edges, Real ap, Real aa);

}  // namespace iir
