// The design engine's run: band-edge normalisation, the prototype of the
// chosen approximation and the frequency transformation.
#include <cmath>
#include <utility>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

int chooseOrder(Real n, FilterType type) {
  // "not n ≤ 39" also refuses a real order that is not a number.
  if (!(n <= kMaxRealOrder)) return 0;
  // Even a whole n gets one more: the order must exceed the real order.
  const int N = static_cast<int>(std::trunc(n)) + 1;
  // A band transformation turns N prototype poles into N sections.
  if (isBand(type) && N > kSectionSlots) return 0;
  return N;
}

AnaloguePrototype designPrototype(const Specification& spec, bool exactPoleArgument) {
  AnaloguePrototype normalised = normaliseBandEdges(spec);
  switch (spec.approximation) {
    case Approximation::Chebyshev:
      return chebyshevPrototype(std::move(normalised));
    case Approximation::Elliptic:
      return ellipticPrototype(std::move(normalised), exactPoleArgument);
    case Approximation::Butterworth:
      break;
  }
  return butterworthPrototype(std::move(normalised));
}

AnalogueFilter transformPrototype(const AnaloguePrototype& prototype) {
  if (prototype.refused()) {
    AnalogueFilter refused;
    refused.prototype = prototype;
    refused.lastPair = prototype.lastPair;
    refused.lastSection = prototype.lastSection;
    return refused;
  }
  return prototype.finiteZeros ? transformWithZeros(prototype, prototype.exactPoles)
                               : transformAllPole(prototype);
}

}  // namespace iir
