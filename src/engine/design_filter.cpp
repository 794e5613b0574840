#include "engine/design_filter.hpp"

#include "engine/mask_check.hpp"
#include "realise/realise.hpp"

namespace iir {

namespace {

std::unique_ptr<FilterRecord> runStages(Approximation approximation, std::uint8_t filterType,
                                        const Edges& edges, Real ap, Real aa,
                                        DesignStage stopAfter, DesignScales* scales,
                                        bool exactPoleArgument) {
  std::unique_ptr<FilterRecord> record = designAnalogue(approximation, filterType, edges, ap, aa,
                                                        stopAfter, scales, exactPoleArgument);
  if (record->refused() || stopAfter != DesignStage::kComplete) return record;
  scaleGain(*record);
  buildSections(*record);
  return record;
}

}  // namespace

std::unique_ptr<FilterRecord> designStages(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                           DesignScales* scales) {
  std::unique_ptr<FilterRecord> record =
      runStages(approximation, filterType, edges, ap, aa, stopAfter, scales, false);
  if (record->refused() || stopAfter != DesignStage::kComplete) return record;
  if (meetsMask(*record, measureMask(*record, aa), aa)) return record;
  // The usual elliptic Λ is the limit k1 → 0 of the exact pole argument,
  // k1 the modulus of q^N; with a small discrimination D (k1² ≈ 1/D) or a
  // low order it can move the poles far enough to miss the mask. Such a
  // design is made again with the exact Λ.
  if (approximation == Approximation::Elliptic) {
    record = runStages(approximation, filterType, edges, ap, aa, stopAfter, scales, true);
    if (record->refused() || meetsMask(*record, measureMask(*record, aa), aa)) return record;
  }
  // Where the extended arithmetic could not place the poles faithfully (band
  // edges so near 0 or the Nyquist frequency that b0 + b1 + b2 cancels to
  // the last bits of the coefficients), the cascade is not the filter the
  // analogue design describes: it is refused, never handed on.
  record->refuseMissedMask();
  return record;
}

std::unique_ptr<FilterRecord> designFilter(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa) {
  return designStages(approximation, filterType, edges, ap, aa, DesignStage::kComplete);
}

SpecRefusal checkSpecification(Approximation approximation, std::uint8_t filterType,
                               const Edges& edges, Real ap, Real aa) {
  const SpecRefusal refusal = validateSpecification(approximation, filterType, edges, ap, aa);
  if (refusal != SpecRefusal::kNone) return refusal;
  const auto record = designFilter(approximation, filterType, edges, ap, aa);
  return record->refusal() == Refusal::kMaskMissed ? SpecRefusal::kMaskMissed : SpecRefusal::kNone;
}

}  // namespace iir
