// ROM map of the Peled–Liu (distributed arithmetic) realisation.
//
// Bit-serially, one bit of each of x(n), x(n−1), x(n−2), y(n−1), y(n−2)
// forms the address Y2 Y1 X2 X1 X0 (most significant first) of a ROM that
// holds the partial sum
//
//   a0·X0 + a1·X1 + a2·X2 − b1·Y1 − b2·Y2,
//
// and the addressed words are accumulated with shifts. A first-order section
// (a1 + a2·z⁻¹)/(1 + b2·z⁻¹) needs only the eight entries with X2 = Y2 = 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "realise/realise.hpp"

namespace iir {

void buildRomMap(const DigitalCascade& cascade, QuantisedCascade& quantised) {
  const int last = std::min<int>(cascade.lastSection, kSectionSlots - 1);
  const int W = quantised.wordLength;

  std::array<std::array<Real, kRomWords>, kSectionSlots> values{};
  std::array<bool, kSectionSlots> firstOrder{};
  Real Mr = 0;
  for (int i = 0; i <= last; ++i) {
    const Sextet& c = cascade.sections[i];
    const Real a0 = c[kNum2], a1 = c[kNum1], a2 = c[kNum0];
    const Real b1 = c[kDen1], b2 = c[kDen0];
    firstOrder[i] = c[kDen2] != 1;
    for (int e = 0; e < kRomWords; ++e) {
      const Real X0 = e & 1, X1 = (e >> 1) & 1, X2 = (e >> 2) & 1;
      const Real Y1 = (e >> 3) & 1, Y2 = (e >> 4) & 1;
      Real v;
      if (!firstOrder[i]) {
        v = ((a0 * X0 + a1 * X1) + a2 * X2) - b1 * Y1 - b2 * Y2;
      } else {
        if (X2 != 0 || Y2 != 0) continue;
        v = (a1 * X0 + a2 * X1) - b2 * Y1;
      }
      values[i][e] = v;
      if (std::fabs(v) > Mr) Mr = std::fabs(v);
    }
  }

  // Er = ⌊log2 Mr⌋ + 1 bits before the binary point. A filter whose every
  // ROM value is zero has no magnitude to take the logarithm of; any scale
  // gives zero words, and 0 keeps the report plain. The field is a signed
  // byte, so an absurd scale is held at its limits (all words then agree
  // with the stored scale).
  int Er = 0;
  if (Mr > 0 && std::isfinite(Mr)) Er = std::ilogb(Mr) + 1;
  Er = std::clamp(Er, int{std::numeric_limits<std::int8_t>::min()},
                  int{std::numeric_limits<std::int8_t>::max()});
  quantised.romExponent = static_cast<std::int8_t>(Er);

  for (auto& words : quantised.rom) words.fill(0);
  for (int i = 0; i <= last; ++i) {
    for (int e = 0; e < kRomWords; ++e) {
      if (firstOrder[i] && (e & 0b10100) != 0) continue;
      Real v = values[i][e];
      Q(W, Er, v, quantised.rom[i][e]);
    }
  }
}

}  // namespace iir
