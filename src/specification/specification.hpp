// A filter specification in its own terms (the Specification value of
// design/filter_record.hpp: filter type, approximation, band edges, Ap and
// Aa): its names, its defaults and the checks it must pass before it is
// designed. The specification dialog, `design` and `plot` all build one and
// nothing else reaches the design engine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "design/filter_record.hpp"

namespace iir {

// The filter types (design/filter_record.hpp) in the dialog's order: its
// selector values 0..3.
inline constexpr std::array<FilterType, 4> kFilterTypes = {
    FilterType::LowPass, FilterType::HighPass, FilterType::BandPass, FilterType::BandStop};
inline constexpr std::array<Approximation, 3> kApproximations = {
    Approximation::Butterworth, Approximation::Chebyshev, Approximation::Elliptic};

// The dialog's selector values; nothing for a value outside the list.
std::optional<FilterType> filterTypeFromSelector(int selector);
std::optional<Approximation> approximationFromSelector(int selector);

// The names the command line and the JSON record use: lowpass, highpass,
// bandpass, bandstop; butterworth, chebyshev, elliptic.
std::string_view filterTypeName(FilterType type);
std::string_view approximationName(Approximation approximation);
std::optional<FilterType> filterTypeNamed(std::string_view name);
std::optional<Approximation> approximationNamed(std::string_view name);

// The specification the program starts with, as the dialog's texts:
// an elliptic band-pass filter 0.2 / 0.3 / 0.7 / 0.8, Ap 0.1 dB, Aa 45 dB.
struct DefaultSpecificationTexts {
  static constexpr FilterType type = FilterType::BandPass;
  static constexpr Approximation approximation = Approximation::Elliptic;
  static constexpr std::string_view fa1 = "0.2", fp1 = "0.3", fp2 = "0.7", fa2 = "0.8";
  static constexpr std::string_view ap = "0.1", aa = "45";
};

// The edges ordered for the filter type and below the bound (0.99; in effect
// none for Butterworth), Ap < Aa and Aa < 150 dB, all strict. The edges the
// type does not use take no part. A specification refused here is the user's
// "Противоречие в данных".
bool valuesAgree(const Specification& spec);

// A value of the specification, as the rule that it breaks blames it.
enum class SpecValue : std::uint8_t { Fa1, Fa2, Fp1, Fp2, Ap, Aa, None };

// A value's name as the rules and the dialog give it: Fa and Fp for the types
// with one edge of each, Fa1 … Fp2 for the band types, Ap, Aa; "" for None.
std::string specValueName(FilterType type, SpecValue value);

// The first rule a specification breaks, in words for a person ("Fp must lie
// below Fa for a low-pass", "Ap must be below Aa"), and the value to blame.
struct BrokenRule {
  std::string reason;
  SpecValue value = SpecValue::None;
};

// The rules of valuesAgree, then the design engine's own domain check
// (design/validate.hpp): the first one spec breaks, or nothing.
std::optional<BrokenRule> brokenRule(const Specification& spec);

// No rule broken: the specification may be handed to design().
bool designable(const Specification& spec);

// The complete design of a designable specification (or its refused record).
FilterRecord design(const Specification& spec);

// The rules and the design in one run: the rule the specification breaks
// (and no record), or the record, complete or refused for its order. What
// brokenRule() and then design() give, with the filter designed once.
struct CheckedDesign {
  std::optional<BrokenRule> broken;
  std::optional<FilterRecord> record;
};
CheckedDesign designChecked(const Specification& spec);

// Why design() refused a designable specification for its order: the
// sections its order would need (0 when the order is beyond any count) and
// the most the record holds for its type.
struct OrderNeed {
  int sections = 0;
  int limit = 0;
};
OrderNeed orderNeed(const Specification& spec);

// The same need as the sentence a refusal gives: "the order needs 23 sections,
// 20 is the limit".
std::string orderReason(const Specification& spec);

}  // namespace iir
