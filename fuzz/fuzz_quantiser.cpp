// The quantiser over arbitrary values, scales and word lengths: the rounded
// value is finite and lies on the grid of step q (the integer word is exactly
// the rounded value in units of q), within one step of the input inside the word.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "realise/realise.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int W = in.ConsumeIntegralInRange<int>(1, 63);
  const int E = in.ConsumeIntegralInRange<int>(-200, 200);
  const long double mantissa = in.ConsumeFloatingPointInRange<long double>(-4.0L, 4.0L);
  const int shift = in.ConsumeIntegralInRange<int>(-64, 4);
  const long double original = std::ldexp(mantissa, E + shift);
  if (!std::isfinite(original)) return 0;

  long double value = original;
  std::int64_t code = 0;
  iir::Q(W, E, value, code);
  const long double q = std::ldexp(1.0L, E + 1 - W);
  if (!std::isfinite(value)) std::abort();
  if (std::ldexp(static_cast<long double>(code), E + 1 - W) != value) std::abort();
  // Inside the word (below 2^E, where the largest value M of the set lies)
  // rounding moves a value by less than one step; above it the word
  // saturates, and only the code relation above holds.
  if (std::fabs(original) < std::ldexp(1.0L, E) && std::fabs(value - original) > q) std::abort();

  // A caller that passes a non-zero code gets the same rounding, no code.
  long double again = original;
  std::int64_t keep = 1;
  iir::Q(W, E, again, keep);
  if (keep != 1 || again != value) std::abort();
  return 0;
}
