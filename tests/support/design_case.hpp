// One design request of a test table: a name to report it by, and what the
// specification dialog would have been given.
#pragma once

#include <ostream>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"

namespace iir::testing {

struct DesignCase {
  const char* name;
  Approximation approximation;
  FilterType type;
  Edges edges;  // Fa1, Fa2, Fp1, Fp2 as fractions of Nyquist
  Real ap, aa;
};

// How GoogleTest shows a case beside a failure.
inline void PrintTo(const DesignCase& c, std::ostream* os) {
  *os << c.name << ", approximation " << static_cast<int>(c.approximation) << ", Ap "
      << static_cast<double>(c.ap) << ", Aa " << static_cast<double>(c.aa);
}

inline FilterRecord designFilter(const DesignCase& c) {
  return ::iir::designFilter(c.approximation, c.type, c.edges, c.ap, c.aa);
}

}  // namespace iir::testing
