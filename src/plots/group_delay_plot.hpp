// Group delay of a cascade in samples, computed analytically section by
// section.
#pragma once

#include <string>
#include <vector>

#include "plots/cascade_polynomials.hpp"
#include "plots/frequency_curve.hpp"

namespace iir::plots {

inline constexpr std::string_view kGroupDelayTitle = "ГРУППОВАЯ ЗАДЕРЖКА ФИЛЬТРА";
inline constexpr std::string_view kGroupDelayCaption = "Tгр(w), отсч.";

// −d/dw arg C(e^jw) of one polynomial at w (radians), in samples; NaN where
// C has a root on the unit circle at w itself and the delay is undefined (a
// linear-phase polynomial excepted), and for C ≡ 0.
Real polynomialDelay(const Polynomial& c, Real w);

// τ(w) = Σ (τ_num − τ_den) over the sections, at the frequencies (fractions
// of Fн).
FrequencyCurve groupDelayCurve(const std::vector<SectionPolynomials>& cascade,
                               const std::vector<Real>& frequency);

}  // namespace iir::plots
