#include "engine/design_filter.hpp"

#include "realise/realise.hpp"

namespace iir {

std::unique_ptr<FilterRecord> designStages(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                           DesignScales* scales) {
  std::unique_ptr<FilterRecord> record =
      designAnalogue(approximation, filterType, edges, ap, aa, stopAfter, scales);
  if (record->refused() || stopAfter != DesignStage::kComplete) return record;
  scaleGain(*record);
  buildSections(*record);
  return record;
}

std::unique_ptr<FilterRecord> designFilter(Approximation approximation, std::uint8_t filterType,
                                           Edges edges, Real ap, Real aa) {
  return designStages(approximation, filterType, edges, ap, aa, DesignStage::kComplete);
}

}  // namespace iir
