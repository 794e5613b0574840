// The sections of a digital cascade as polynomials in z⁻¹, the form the
// phase, group-delay and pole-zero analyses share.
#pragma once

#include <array>
#include <vector>

#include "design/filter_record.hpp"

namespace iir::plots {

// c0 + c1·z⁻¹ + c2·z⁻².
using Polynomial = std::array<Real, 3>;

// One section H(z) = num(z⁻¹) / den(z⁻¹).
struct SectionPolynomials {
  Polynomial num{};
  Polynomial den{};
  bool firstOrder = false;  // num and den are of degree one at most
};

// Sections 0..last of a digital section table (slots a2, a1, a0, b2, b1, b0).
// A section is second order when b0 is exactly 1; any other is the
// first-order form the hardware realises, (a1 + a2·z⁻¹)/(1 + b2·z⁻¹), whose
// b1 is 1 by normalisation and taken as exactly 1 whatever the word made of it.
std::vector<SectionPolynomials> cascadePolynomials(const std::array<Sextet, kSectionSlots>& table,
                                                   int last);

struct Root {
  Real re = 0;
  Real im = 0;
};

// The finite roots in z of C(z⁻¹) = c0 + c1·z⁻¹ + c2·z⁻², that is of
// c0·z² + c1·z + c2: two, one when c0 = 0 (the other lies at infinity), none
// when c0 = c1 = 0. A complex pair comes with the positive imaginary part
// first.
std::vector<Root> polynomialRoots(const Polynomial& c);

// C(e^jw) = e^(−jw)·(A + jB), with A = (c0 + c2)·cos w + c1 and
// B = (c0 − c2)·sin w: every polynomial of a section carries the same
// factor e^(−jw), so the bracket holds all that differs between them.
// vanishes: C has a root on the unit circle at w itself, within the rounding
// of its terms, so its phase is undefined there.
struct UnitCircleValue {
  Real A = 0;
  Real B = 0;
  bool vanishes = false;
};
UnitCircleValue onUnitCircle(const Polynomial& c, Real w);

// Whether some section's numerator is identically zero: the cascade then
// passes nothing, and has neither phase nor delay.
bool passesNothing(const std::vector<SectionPolynomials>& cascade);

}  // namespace iir::plots
