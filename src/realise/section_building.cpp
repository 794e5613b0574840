// Section building: the bilinear transformation of the scaled analogue
// cascade, normalisation of every section, and the attenuation achieved at
// the stop-band edges.
//
//   s = 2·(1 − z⁻¹)/(1 + z⁻¹)
//
// matches the prewarping Ω = 2·tan(ω/2) of the band edges, so the digital
// response at ω equals the analogue one at Ω.
#include <cmath>
#include <limits>

#include "realise/realise.hpp"

namespace iir {
namespace {

// A squared magnitude below this (400 dB down) is taken as this: an exact
// zero on a band edge must still give a finite attenuation figure.
constexpr Real kSquaredMagnitudeFloor = 1e-40L;

// First-order section (den0 + den1·s) through the bilinear transformation,
// multiplied through by (1 + z⁻¹). The z⁰ coefficients land in slot 1 and the
// z⁻¹ coefficients in slot 0, so that a0 = b0 = 0 in the digital naming.
void transformFirstOrder(Sextet& c) {
  if (c[kDen1] == 0) return;  // a constant section stays constant
  if (c[kNum1] == 0) {
    // num0·(1 + z⁻¹)
    c[kNum1] = c[kNum0];
  } else {
    // num1·s·(1 + z⁻¹) = 2·num1·(1 − z⁻¹)
    c[kNum0] = -2 * c[kNum1];
    c[kNum1] = 2 * c[kNum1];
  }
  const Real t = 2 * c[kDen1];
  c[kDen1] = c[kDen0] + t;
  c[kDen0] = c[kDen0] - t;
}

// c0 + c1·s + c2·s², multiplied through by (1 + z⁻¹)²:
//   z⁰: c0 + 2c1 + 4c2,  z⁻¹: 2·(c0 − 4c2),  z⁻²: c0 − 2c1 + 4c2,
// stored back so that slot 2 holds z⁰ and slot 0 holds z⁻².
void transformQuadratic(Real& c0, Real& c1, Real& c2) {
  const Real g = 4 * c2;
  const Real h = 2 * c1;
  const Real z0 = (c0 + h) + g;
  const Real z1 = (c0 - g) * 2;
  const Real z2 = (c0 + g) - h;
  c2 = z0;
  c1 = z1;
  c0 = z2;
}

Real attenuationDb(Real squaredMag) {
  if (!(squaredMag >= kSquaredMagnitudeFloor)) squaredMag = kSquaredMagnitudeFloor;
  if (squaredMag > 1 / kSquaredMagnitudeFloor) squaredMag = 1 / kSquaredMagnitudeFloor;
  return -10 / std::log(10.0L) * std::log(squaredMag);
}

}  // namespace

DigitalCascade cascadeOf(const AnaloguePrototype& prototype) {
  DigitalCascade cascade;
  cascade.spec = prototype.spec;
  cascade.refusal = prototype.refusal;
  cascade.order = prototype.order;
  cascade.lastSection = prototype.lastSection;
  cascade.angles = prototype.angles;
  cascade.prewarped = prototype.prewarped;
  return cascade;
}

DigitalCascade buildSections(const AnalogueFilter& scaled) {
  DigitalCascade digital = cascadeOf(scaled.prototype);
  digital.lastSection = scaled.lastSection;
  digital.analogue = scaled.response;
  // The digital sections start as the scaled analogue ones and are
  // transformed in place.
  digital.sections = scaled.sections;
  const int last = digital.lastSection;
  if (last < 0 || last >= kSectionSlots) return digital;

  int lastBiquad = last;
  if (digital.sections[last][kDen2] == 0) {
    transformFirstOrder(digital.sections[last]);
    lastBiquad = last - 1;
  }
  for (int i = 0; i <= lastBiquad; ++i) {
    Sextet& c = digital.sections[i];
    transformQuadratic(c[kNum0], c[kNum1], c[kNum2]);
    transformQuadratic(c[kDen0], c[kDen1], c[kDen2]);
  }

  // Divide by the leading denominator coefficient: b0 = 1 for a biquad,
  // b1 = 1 for the first-order section. A section with neither (no
  // usable divisor) is left as it is rather than filled with infinities.
  for (int i = 0; i <= last; ++i) {
    Sextet& c = digital.sections[i];
    const Real divisor = c[kDen2] != 0 ? c[kDen2] : c[kDen1];
    if (divisor == 0) continue;
    for (Real& x : c) x = x / divisor;
  }

  // The analogue table holds the scaled squared-magnitude polynomials, whose
  // pass-band maximum is 1: −10·log10 F at a stop edge is the attenuation.
  const std::span<const Sextet> whole = cascade(digital.analogue, last);
  Real achieved = attenuationDb(squaredMagnitude(digital.prewarped[kFa1], false, whole));
  if (isBand(digital.spec.type)) {
    const Real upper = attenuationDb(squaredMagnitude(digital.prewarped[kFa2], false, whole));
    if (upper < achieved) achieved = upper;
  }
  digital.achievedAttenuation = achieved;
  return digital;
}

}  // namespace iir
