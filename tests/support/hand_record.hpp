// Filter records a test fills by hand, so that reports, plots and the
// realisation can be checked without running a design.
#pragma once

#include "design/filter_record.hpp"

namespace iir::testing {

// A complete record of the given approximation and type with sections
// 0..lastSectionIndex, every table zero.
inline FilterRecord handRecord(Approximation approximation, FilterType type, int lastSectionIndex) {
  FilterRecord record;
  record.spec.approximation = approximation;
  record.spec.type = type;
  record.lastSection = static_cast<std::int8_t>(lastSectionIndex);
  return record;
}
// A Butterworth record of the given type with sections 0..last.
inline FilterRecord handRecord(FilterType type = FilterType::LowPass, int last = 0) {
  return handRecord(Approximation::Butterworth, type, last);
}
// An empty elliptic low-pass cascade that addSection fills, section by section.
inline FilterRecord emptyCascade() {
  return handRecord(Approximation::Elliptic, FilterType::LowPass, -1);
}

// Appends a quantised digital section a0, a1, a2 / b0, b1, b2.
inline void addSection(FilterRecord& record, Real a0, Real a1, Real a2, Real b0, Real b1, Real b2) {
  ++record.lastSection;
  record.quantised[static_cast<std::size_t>(record.lastSection)] = {a2, a1, a0, b2, b1, b0};
}

// The record as a design refused for its order leaves it.
inline void markRefused(FilterRecord& record) {
  record.lastSection = kRefusedOrder;
  record.refusal = Refusal::kOrder;
}

}  // namespace iir::testing
