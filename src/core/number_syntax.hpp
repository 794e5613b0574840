// The syntax of the numbers typed into the dialogs' number fields, and the
// conversion of such a text to an extended real.
//
// A text reads as a real number when, after any number of leading blanks, it
// is an optional sign, a mantissa (digits, optionally a point and more
// digits; a lone point counts and is 0) and an optional exponent (E or e, an
// optional sign and at least one digit, strictly between -4999 and 4999),
// with nothing after it, and its value fits the 80-bit extended format.
#pragma once

#include <optional>
#include <string_view>

#include "core/real.hpp"

namespace iir {

// The value of text, correctly rounded to extended precision, or nothing when
// the text does not read as a number. Independent of the process locale.
std::optional<Real> parseNumber(std::string_view text);

// Whether text reads as a real number.
inline bool readsAsNumber(std::string_view text) { return parseNumber(text).has_value(); }

// The value of text; 0 for a text that does not read as a number.
inline Real numberValue(std::string_view text) { return parseNumber(text).value_or(0.0L); }

}  // namespace iir
