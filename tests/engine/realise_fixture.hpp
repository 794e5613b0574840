// Hand-built analogue filters and digital cascades, and independent measurements of a cascade, for
// the realisation tests.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

#include "design/filter_record.hpp"
#include "realise/realise.hpp"
#include "support/hand_record.hpp"

namespace iir::test {

// Complete records the test fills by hand (support/hand_record.hpp).
using iir::testing::handRecord;

// An analogue filter the test writes itself, sections 0..last, low-pass
// unless told otherwise.
inline AnalogueFilter handFilter(FilterType type = FilterType::LowPass, int last = 0) {
  AnalogueFilter f;
  f.prototype.spec.type = type;
  f.lastSection = static_cast<std::int8_t>(last);
  return f;
}

// Analogue section (num0 + num1·s + num2·s²)/(den0 + den1·s + den2·s²) and
// its squared-magnitude polynomials in w = Ω².
inline void setAnalogue(AnalogueFilter& f, int i, Sextet c) {
  f.sections[i] = c;
  auto poly = [](Real c0, Real c1, Real c2) {
    return std::array<Real, 3>{c0 * c0, c1 * c1 - 2 * c0 * c2, c2 * c2};
  };
  const auto n = poly(c[kNum0], c[kNum1], c[kNum2]);
  const auto d = poly(c[kDen0], c[kDen1], c[kDen2]);
  f.response[i] = {n[0], n[1], n[2], d[0], d[1], d[2]};
}

// Digital section a0, a1, a2 / b0, b1, b2 in the cascade's slot order.
inline void setDigital(DigitalCascade& r, int i, Real a0, Real a1, Real a2, Real b0, Real b1,
                       Real b2) {
  r.sections[i] = {a2, a1, a0, b2, b1, b0};
}

// Analogue squared magnitude of the partial cascade 0..k.
inline Real partialF(const AnalogueFilter& f, int k, Real omega) {
  return squaredMagnitude(omega, false, cascade(f.response, k));
}

// Largest analogue squared magnitude of the partial cascade 0..k over a dense
// grid of the digital angle (Ω = 2·tan(θ/2) covers the whole axis).
inline Real denseAnalogueMax(const AnalogueFilter& f, int k, int points = 40000) {
  Real best = 0;
  for (int j = 1; j < points; ++j) {
    const Real theta = std::numbers::pi_v<Real> * j / points;
    best = std::max(best, partialF(f, k, 2 * std::tan(theta / 2)));
  }
  return best;
}

// |H(e^jω)|² of sections 0..k evaluated directly from a coefficient table
// (section table or the quantised response table), not through F.
inline Real digitalGainSquared(const std::array<Sextet, kSectionSlots>& table, int k, Real omega) {
  using C = std::complex<Real>;
  const C z1 = std::polar(1.0L, -omega);
  const C z2 = z1 * z1;
  C h = 1;
  for (int i = 0; i <= k; ++i) {
    const Sextet& c = table[i];
    h *= (c[kNum2] + c[kNum1] * z1 + c[kNum0] * z2) / (c[kDen2] + c[kDen1] * z1 + c[kDen0] * z2);
  }
  return std::norm(h);
}

inline Real toDb(Real squared) { return 10 * std::log10(squared); }

}  // namespace iir::test
