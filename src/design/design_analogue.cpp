// The design engine's run: band-edge normalisation, the prototype of the
// chosen approximation and the frequency transformation.
#include <cmath>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

int chooseOrder(Real n, std::uint8_t filterType) {
  // "not n ≤ 39" also refuses a real order that is not a number.
  if (!(n <= kMaxRealOrder)) return 0;
  // Even a whole n gets one more: the order must exceed the real order.
  const int N = static_cast<int>(std::trunc(n)) + 1;
  // A band transformation turns N prototype poles into N sections.
  if (isBand(filterType) && N > kSectionSlots) return 0;
  return N;
}

namespace {

std::unique_ptr<FilterRecord> makeVariant(Approximation approximation) {
  switch (approximation) {
    case Approximation::Chebyshev:
      return std::make_unique<ChebyshevFilter>();
    case Approximation::Elliptic:
      return std::make_unique<EllipticFilter>();
    default:
      return std::make_unique<ButterworthFilter>();
  }
}

}  // namespace

std::unique_ptr<FilterRecord> designAnalogue(Approximation approximation, std::uint8_t filterType,
                                             Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                             DesignScales* scales, bool exactPoleArgument) {
  std::unique_ptr<FilterRecord> record = makeVariant(approximation);
  record->exactPoleArgument_ = exactPoleArgument;
  for (Sextet& section : record->sections) section.fill(0.0L);
  for (int i = 0; i < 4; ++i) record->angles[i] = edges[i] * kPi;
  record->achievedAttenuation = aa;
  record->ap = ap;
  record->filterType = filterType;

  Real k = 0.0L, B = 0.0L, C = 0.0L, D = 0.0L;
  NormaliseBandEdges(*record, k, B, C, D);
  const Real normalisedB = B;
  record->DesignPrototype(k, D, B);
  if (scales != nullptr) *scales = {k, normalisedB, B, C, D};
  if (record->refused() || stopAfter == DesignStage::kPrototype) return record;

  record->TransformPrototype(B, C);
  return record;
}

}  // namespace iir
