// Number syntax and conversion over arbitrary text: never crashes, and a
// text that reads as a number has a finite value and obeys the grammar.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/number_syntax.hpp"

namespace {

// An independent reading of the grammar: blanks, sign, mantissa with at most
// one point, optional exponent with digits, nothing after.
bool grammarAllows(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0, points = 0;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) {
    if (t[i] == '.') ++points; else ++digits;
    ++i;
  }
  if (points > 1 || digits + points == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = iir::parseNumber(text);
  if (value) {
    if (!std::isfinite(*value)) std::abort();
    if (!grammarAllows(text)) std::abort();
  }
  if (iir::numberValue(text) != (value ? *value : 0.0L)) std::abort();
  return 0;
}
