// Fixed-point quantisation.
//
// A set of values of largest magnitude M is held in W-bit two's complement
// with scale E = ⌊log2 M⌋ + 1: a sign bit, W − 1 magnitude bits of which the
// top one weighs 2^(E−1), and the step q = 2^(E+1−W).
//
// The rounding works on the 64-bit significand m of the extended value as an
// integer, x = ±m·2^(k−63): the low s = 64 − W + E − k bits of m lie below q.
// Adding half of q and clearing those bits rounds to the nearest multiple of q
// (halves away from zero), exactly for every W up to 63.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "realise/realise.hpp"

namespace iir {

namespace {

// The x87 extended format in memory: the 64-bit significand with its
// explicit leading bit, then the sign and the 15-bit biased exponent.
struct ExtendedBits {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
};
constexpr int kExponentBias = 16383;
constexpr std::uint16_t kExponentMask = 0x7FFF;
static_assert(sizeof(ExtendedBits) == sizeof(Real));

}  // namespace

void Q(int W, int E, Real& value, std::int64_t& code) {
  const bool wantCode = code == 0;
  const bool negative = std::signbit(value);

  if (std::isnan(value) || value == 0) {
    value = 0;
    if (wantCode) code = 0;
    return;
  }

  // x = ±m·2^(k−63). Normal numbers are read straight from their bits;
  // subnormals and infinities go the long way.
  ExtendedBits bits{};
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = bits.signAndExponent & kExponentMask;
  std::uint64_t m = bits.significand;
  int k = biased - kExponentBias;
  int shift = 0;
  if (biased == 0 || biased == kExponentMask) {
    if (std::isfinite(value)) {
      int e = 0;
      const Real f = std::frexp(std::fabs(value), &e);  // f in [0.5, 1)
      m = static_cast<std::uint64_t>(std::ldexp(f, 64));
      k = e - 1;
      shift = 64 - W + E - k;
    }
  } else {
    shift = 64 - W + E - k;
  }

  if (shift >= 64) {  // |x| < q: nothing survives, not even a round-up to q
    value = 0;
    if (wantCode) code = 0;
    return;
  }

  if (shift <= 0) {
    // |x| ≥ 2^63·q, or infinite: far beyond the W-bit word, and no mask of
    // the significand can express it. Saturate to the largest magnitude the
    // word holds, as fixed-point hardware would.
    const std::int64_t largest = (std::int64_t{1} << (W - 1)) - 1;
    const Real magnitude = std::ldexp(static_cast<Real>(largest), E + 1 - W);
    value = negative ? -magnitude : magnitude;
    if (wantCode) code = negative ? -largest : largest;
    return;
  }

  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  // No increment when it would carry out of the significand: the result then
  // stays below the next power of two instead of reaching it.
  if (m <= std::numeric_limits<std::uint64_t>::max() - half) m += half;
  m &= ~((std::uint64_t{1} << shift) - 1);

  if (m == 0) {
    value = 0;
  } else if (biased != 0) {
    // Same sign and exponent, new significand (its leading bit survives).
    bits.significand = m;
    std::memcpy(&value, &bits, sizeof bits);
  } else {
    const Real magnitude = std::ldexp(static_cast<Real>(m), k - 63);
    value = negative ? -magnitude : magnitude;
  }
  if (wantCode) {
    const auto units = static_cast<std::int64_t>(m >> shift);
    code = negative ? -units : units;
  }
}

QuantisedCascade quantise(const DigitalCascade& cascade, int requestedWordLength) {
  QuantisedCascade result;
  int W = requestedWordLength > kMaxWordLength ? kMaxWordLength : requestedWordLength;
  if (W < 1) W = 1;
  result.wordLength = static_cast<std::uint8_t>(W);

  const int last = std::min<int>(cascade.lastSection, kSectionSlots - 1);

  // Largest coefficient magnitude, b0 left out (it is the normalisation).
  Real M = 1e-10L;
  for (int i = 0; i <= last; ++i) {
    const Sextet& c = cascade.sections[i];
    for (int slot : {kNum2, kNum1, kNum0, kDen1, kDen0}) {
      if (std::fabs(c[slot]) > M) M = std::fabs(c[slot]);
    }
  }
  const int E = std::ilogb(M) + 1;

  result.quantised = cascade.sections;
  std::int64_t noCode = 1;  // a non-zero code variable asks for values only
  for (int i = 0; i <= last; ++i) {
    Sextet& c = result.quantised[i];
    for (int slot = 0; slot < 6; ++slot) {
      // b0 = 1 of a biquad is the normalisation, not a stored coefficient:
      // it must stay exactly 1 even when the other coefficients are so small
      // that 1 lies above the W-bit word.
      if (slot == kDen2 && c[slot] == 1) continue;
      Q(W, E, c[slot], noCode);
    }
  }

  buildRomMap(cascade, result);
  return result;
}

}  // namespace iir
