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

std::span<const Sextet> cascade(const std::array<Sextet, kSectionSlots>& table, int last) {
  const int count = std::clamp(last + 1, 0, kSectionSlots);
  return {table.data(), static_cast<std::size_t>(count)};
}

Real squaredMagnitude(Real x, bool digital, std::span<const Sextet> sections) {
  Real r = 1.0L;
  if (sections.empty()) return r;
  Real u;
  Real v;
  if (digital) {
    u = std::cos(x);
    v = std::cos(2.0L * x);
  } else {
    u = x * x;
    v = u * u;
  }
  for (const Sextet& section : sections) r = multiplySection(r, section, u, v);
  return r;
}

}  // namespace iir
