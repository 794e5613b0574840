// The specification dialog's texts read as a specification. A specification
// refused by its checks is reported as "Противоречие в данных" (alert 17) and
// never reaches the design.
#pragma once

#include <cstdint>
#include <optional>

#include "session/settings.hpp"
#include "specification/specification.hpp"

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

// The typed specification; nothing when a selector lies outside its list.
std::optional<Specification> specification(const SpecValues& values);
std::optional<Specification> specification(const SpecSettingsRecord& settings);

// The checks of specification/specification.hpp on the dialog's values; a selector
// outside its list agrees with nothing.
bool valuesAgree(const SpecValues& spec);

}  // namespace iir
