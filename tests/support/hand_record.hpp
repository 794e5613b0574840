// A filter record the test fills by hand, so that reports, plots and the
// realisation can be checked without running a design.
#pragma once

#include "design/filter_record.hpp"

namespace iir::testing {

class HandRecord : public FilterRecord {
 public:
  HandRecord(Approximation approximation, std::uint8_t type, int lastSectionIndex)
      : FilterRecord(approximation) {
    filterType = type;
    lastSection = static_cast<std::int8_t>(lastSectionIndex);
  }
  // A Butterworth record of the given type with sections 0..last.
  explicit HandRecord(std::uint8_t type = kLowPass, int last = 0)
      : HandRecord(Approximation::Butterworth, type, last) {}

  // Appends a quantised digital section a0, a1, a2 / b0, b1, b2 (start
  // from lastSectionIndex = -1 to build the cascade from nothing).
  void addSection(Real a0, Real a1, Real a2, Real b0, Real b1, Real b2) {
    ++lastSection;
    quantised[static_cast<std::size_t>(lastSection)] = {a2, a1, a0, b2, b1, b0};
  }

  void markRefused() { refuseOrder(); }

 protected:
  void DesignPrototype(Real, Real, Real&) override {}
  void TransformPrototype(Real, Real) override {}
};

// An empty elliptic cascade that addSection fills, section by section.
class CascadeRecord : public HandRecord {
 public:
  CascadeRecord() : HandRecord(Approximation::Elliptic, kLowPass, -1) {}
};

}  // namespace iir::testing
