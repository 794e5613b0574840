// A filter record filled by hand, so the report texts can be tested without
// running a design.
#pragma once

#include "design/filter_record.hpp"

namespace iir::testing {

class HandRecord : public FilterRecord {
 public:
  explicit HandRecord(Approximation approximation = Approximation::Elliptic,
                      std::uint8_t type = kBandPass, int lastSectionIndex = 0)
      : FilterRecord(approximation) {
    filterType = type;
    lastSection = static_cast<std::int8_t>(lastSectionIndex);
  }
  void markRefused() {
    refused_ = true;
    lastSection = kRefusedOrder;
  }

 protected:
  void DesignPrototype(Real, Real, Real&) override {}
  void TransformPrototype(Real, Real) override {}
};

}  // namespace iir::testing
