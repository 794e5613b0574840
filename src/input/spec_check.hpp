// Whether a filter specification can be designed: the specification dialog's
// check of its values against each other, together with the design engine's
// own domain refusals. A specification refused here is reported as
// "Противоречие в данных" (alert 17) and never reaches the design.
#pragma once

#include <cstdint>

#include "design/filter_record.hpp"
#include "shell/settings.hpp"

namespace iir {

// A specification as numbers, in the dialog's terms.
struct SpecValues {
  std::uint16_t approximation = 2;  // selector: 0 Butterworth, 1 Chebyshev, 2 elliptic
  std::uint16_t filterType = 2;     // selector: 0 low-pass, 1 high-pass, 2 band-pass, 3 band-stop
  Edges edges{};                    // Fa1, Fa2, Fp1, Fp2 (fractions of the Nyquist frequency)
  Real ap = 0;                      // dB
  Real aa = 0;                      // dB
};

// The texts of the dialog converted to numbers (a text that does not read as
// a number gives 0); the edges in the order Fa1, Fa2, Fp1, Fp2.
SpecValues specValues(const SpecSettingsRecord& settings);

// The dialog's check: the edges ordered for the filter type and below the
// bound, Ap < Aa and Aa < 150 dB, all strict. Hidden edges take no part.
bool valuesAgree(const SpecValues& spec);

// valuesAgree and the design engine's domain check: true when the
// specification can be handed to designFilter.
bool specificationDesignable(const SpecValues& spec);

}  // namespace iir
