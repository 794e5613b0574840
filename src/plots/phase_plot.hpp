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
// increasing order), unwrapped as engineers expect: the principal value at
// the first defined point, and from there no step between neighbouring
// points larger than π (a zero of multiplicity m on the unit circle turns
// the phase by mπ; its whole turns are left out, a single zero's π stays);
// NaN on such a zero itself. Between the points the continuation is exact,
// not guessed from the neighbours.
FrequencyCurve phaseCurve(const std::vector<SectionPolynomials>& cascade,
                          const std::vector<Real>& frequency);

}  // namespace iir::plots
