// The design driver: one run from the specification to the realised cascade,
// the design engine's stages followed by the realisation's.
#pragma once

#include <memory>

#include "design/filter_record.hpp"

namespace iir {

// Runs the whole design sequence and returns the record, complete or refused.
// The specification must have passed validateSpecification() (design/validate.hpp).
std::unique_ptr<FilterRecord> designFilter(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa);

// The design sequence up to and including `stopAfter`; `scales`, when given,
// receives k, B, C and D. designFilter() is designStages(..., kComplete).
std::unique_ptr<FilterRecord> designStages(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                           DesignScales* scales = nullptr);

}  // namespace iir
