// Phase response of a cascade in radians, unwrapped along the frequency grid.
#pragma once

#include <string>
#include <vector>

#include "plots/cascade_polynomials.hpp"
#include "plots/frequency_curve.hpp"

namespace iir::plots {

inline constexpr std::string_view kPhaseTitle = "ФЧХ ФИЛЬТРА";
inline constexpr std::string_view kPhaseCaption = "Ф(jw), рад";

// arg H(e^jw) of the cascade at the frequencies (fractions of Fн, in
// increasing order), unwrapped: each factor's phase is carried on from the
// previous frequency by the step of size at most π that reaches its new
// principal value, and the whole curve is moved by a multiple of 2π so
// that it starts in (-π, π].
FrequencyCurve phaseCurve(const std::vector<SectionPolynomials>& cascade,
                          const std::vector<Real>& frequency);

}  // namespace iir::plots
