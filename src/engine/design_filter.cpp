#include "engine/design_filter.hpp"

#include <utility>

#include "design/design_stages.hpp"
#include "engine/mask_check.hpp"
#include "realise/realise.hpp"

namespace iir {

namespace {

// Prototype, transformation, gain scaling, section building and the
// quantisation at 63 bits.
FilterRecord runStages(const Specification& spec, bool exactPoleArgument) {
  const AnaloguePrototype prototype = designPrototype(spec, exactPoleArgument);
  // A refused prototype's record: no section, S = kRefusedOrder, the word
  // length and every table at their defaults.
  if (prototype.refused()) return FilterRecord{cascadeOf(prototype), QuantisedCascade{}};
  return quantised(buildSections(scaleGain(transformPrototype(prototype))), kMaxWordLength);
}

bool meetsItsMask(const FilterRecord& record) { return meetsMask(record, measureMask(record)); }

// A complete design whose cascade misses its mask: every table cleared and
// S = kRefusedOrder, as for a refused order.
void refuseMissedMask(FilterRecord& record) {
  for (auto* table : {&record.sections, &record.analogue, &record.quantised}) {
    for (Sextet& s : *table) s.fill(0.0L);
  }
  for (auto& words : record.rom) words.fill(0);
  record.lastSection = kRefusedOrder;
  record.refusal = Refusal::kMaskMissed;
}

}  // namespace

FilterRecord designFilter(const Specification& spec) {
  FilterRecord record = runStages(spec, false);
  if (record.refused() || meetsItsMask(record)) return record;
  // The usual elliptic Λ is the limit k1 → 0 of the exact pole argument,
  // k1 the modulus of q^N; with a small discrimination D (k1² ≈ 1/D) or a
  // low order it can move the poles far enough to miss the mask. Such a
  // design is made again with the exact Λ.
  if (spec.approximation == Approximation::Elliptic) {
    record = runStages(spec, true);
    if (record.refused() || meetsItsMask(record)) return record;
  }
  // Where the extended arithmetic could not place the poles faithfully (band
  // edges so near 0 or the Nyquist frequency that b0 + b1 + b2 cancels to
  // the last bits of the coefficients), the cascade is not the filter the
  // analogue design describes: it is refused, never handed on.
  refuseMissedMask(record);
  return record;
}

CheckedFilter checkedFilter(const Specification& spec) {
  const SpecRefusal refusal = validateSpecification(spec);
  if (refusal != SpecRefusal::kNone) return {refusal, std::nullopt};
  FilterRecord record = designFilter(spec);
  const SpecRefusal missed =
      record.refusal == Refusal::kMaskMissed ? SpecRefusal::kMaskMissed : SpecRefusal::kNone;
  return {missed, std::move(record)};
}

}  // namespace iir
