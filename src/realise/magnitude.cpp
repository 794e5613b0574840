// Squared magnitude of a partial cascade.
//
// Each section's squared magnitude is a ratio of two quadratics in a
// frequency variable: in the analogue domain |N(jΩ)|² = P0 + P1·w + P2·w²
// with w = Ω², and in cosine form |N(e^jω)|² = P0 + P1·cos ω + P2·cos 2ω.
// The same loop therefore serves both; only (u, v) differ.
#include <algorithm>
#include <cmath>

#include "realise/realise.hpp"

namespace iir {

Real squaredMagnitude(Real x, bool digital, const FilterRecord& record) {
  Real r = 1.0L;
  const int last = std::min<int>(record.lastSection, kSectionSlots - 1);
  if (last < 0) return r;
  Real u;
  Real v;
  if (digital) {
    u = std::cos(x);
    v = std::cos(2.0L * x);
  } else {
    u = x * x;
    v = u * u;
  }
  for (int i = 0; i <= last; ++i) r = multiplySection(r, record.response[i], u, v);
  return r;
}

}  // namespace iir
