#include "core/number_syntax.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace iir {
namespace {

// The exponent written in the text must lie strictly inside ±kExponentLimit.
constexpr long kExponentLimit = 4999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale, so that the decimal point is always "." whatever locale the
// terminal front end has switched the process to.
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::optional<Real> parseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t start = i;

  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;

  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  bool point = false;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0 && !point) return std::nullopt;  // empty mantissa

  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || !isDigit(text[i])) return std::nullopt;
    long exponent = 0;
    while (i < text.size() && isDigit(text[i])) {
      // Saturate: any exponent beyond the limit is refused, however long.
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exponent >= kExponentLimit) return std::nullopt;
    (void)negative;  // the limit is symmetric
  }
  if (i != text.size()) return std::nullopt;  // trailing characters, blanks included

  // A mantissa without digits is the lone point: the value 0 whatever follows.
  if (digits == 0) return 0.0L;

  // The text is now plain decimal; strtold rounds it correctly to extended.
  const std::string number(text.substr(start));
  errno = 0;
  const Real value = strtold_l(number.c_str(), nullptr, cLocale());
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;  // overflow
  return value;
}

}  // namespace iir
