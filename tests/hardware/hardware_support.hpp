// Shared helpers of the hardware tests.
#pragma once

#include "design/filter_record.hpp"
#include "realise/realise.hpp"

namespace iir::hwtest {

// Digital section (a0 + a1·z⁻¹ + a2·z⁻²)/(1 + b1·z⁻¹ + b2·z⁻²), quantised at W.
inline FilterRecord oneSection(Real a0, Real a1, Real a2, Real b1, Real b2, int W) {
  DigitalCascade cascade;
  cascade.sections[0] = {a2, a1, a0, b2, b1, 1};
  return quantised(cascade, W);
}

}  // namespace iir::hwtest
