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
// increasing order), unwrapped: the principal value at the first defined
// point, continuous from there on except for the jump of π at a zero on the
// unit circle, and NaN on such a zero itself. The continuation is exact, not
// guessed from the neighbouring points, so a pole close to the circle that
// turns the phase by nearly 2π between two of them is followed too.
FrequencyCurve phaseCurve(const std::vector<SectionPolynomials>& cascade,
                          const std::vector<Real>& frequency);

}  // namespace iir::plots
