// The stages of the design engine: band-edge normalisation, the analogue
// low-pass prototype of each approximation, and the frequency transformation.
//
// Frequencies are in the prewarped analogue scale Ω = 2·tan(ω/2), ω in
// radians per sample; the low-pass prototype has its pass-band edge at 1 (at
// √k for the elliptic prototype) and its stop-band edge at 1/k (1/√k).
#pragma once

#include "design/filter_record.hpp"

namespace iir {

// Highest real order accepted: n ≤ 39 gives N = Trunc(n) + 1 ≤ 40.
inline constexpr Real kMaxRealOrder = 39.0L;

// Narrowest elliptic transition, relative to its edge in the prewarped scale
// (1 − k for a low-pass or high-pass): one below this is refused as beyond
// the arithmetic (elliptic.cpp says why).
inline constexpr Real kEllipticGapLimit = 0x1p-23L;

// Largest selectivity k whose elliptic prototype takes the four-term nome
// series, the five-term theta series and the usual Λ (elliptic.cpp says why
// this bound); above it the accurate nome, the longer series and the exact Λ.
inline constexpr Real kSeriesSelectivityLimit = 0.99L;

// The analogue prototype of the specification's approximation. The
// specification must have passed validateSpecification() (design/validate.hpp).
// `exactPoleArgument`: the elliptic prototype takes the exact Λ whatever its
// selectivity (the design driver's second attempt at a design whose usual Λ
// misses the mask, engine/design_filter.hpp).
AnaloguePrototype designPrototype(const Specification& spec, bool exactPoleArgument = false);

// The prototype transformed to the specification's filter type, with its
// response table; a refused prototype gives an empty filter.
AnalogueFilter transformPrototype(const AnaloguePrototype& prototype);

// Band-edge normalisation: the edge angles and prewarped edges, and the
// scales: selectivity k, frequency scale B (both B fields), the centre term
// C = Ωp1·Ωp2 (band types only, else 0) and the discrimination ratio
// D = (10^(Aa/10) − 1)/(10^(Ap/10) − 1). The prototype that comes back holds
// no section yet.
AnaloguePrototype normaliseBandEdges(const Specification& spec);

// The three approximations: each completes a normalised prototype (order,
// sections, L and S, the scale B moved to the pass-band edge) or refuses it.
AnaloguePrototype butterworthPrototype(AnaloguePrototype normalised);
AnaloguePrototype chebyshevPrototype(AnaloguePrototype normalised);
AnaloguePrototype ellipticPrototype(AnaloguePrototype normalised, bool exactPoleArgument);

// The prototype refused for `why`: no section is written, S = kRefusedOrder.
inline AnaloguePrototype refusedPrototype(AnaloguePrototype prototype, Refusal why) {
  prototype.lastSection = kRefusedOrder;
  prototype.refusal = why;
  return prototype;
}

// Real orders n of the three approximations for selectivity k and
// discrimination ratio D.
Real butterworthRealOrder(Real k, Real D);
Real chebyshevRealOrder(Real k, Real D);
Real ellipticRealOrder(Real k, Real D);

// Nome of the elliptic modulus k: q0 = (1 − √k′)/(2(1 + √k′)), k′ = √(1 − k²),
// then q = q0 + 2q0⁵ + 15q0⁹ + 150q0¹³ up to kSeriesSelectivityLimit, else
// exp(−πK′/K). Zero when k is too small for 1 − k² to differ from 1.
Real ellipticFirstNome(Real k);
Real ellipticNome(Real k);

// The prototype order for real order n: Trunc(n) + 1, or 0 when the design
// must be refused: n above 39, or a band-pass/band-stop design whose N
// sections would not fit the section slots.
int chooseOrder(Real n, FilterType type);

// The two members of the frequency transformation; both set S and L and
// fill the response table. `unroundedSplit`: the band types' quartics are
// split on their unrounded coefficients (the narrow elliptic designs).
AnalogueFilter transformAllPole(const AnaloguePrototype& prototype);
AnalogueFilter transformWithZeros(const AnaloguePrototype& prototype, bool unroundedSplit = false);

// Squared magnitudes |N(jΩ)|², |D(jΩ)|² of sections 0..S as polynomials in
// w = Ω²: (p0², p1² − 2·p0·p2, p2²) for numerator then denominator.
void fillResponseTable(AnalogueFilter& filter);

}  // namespace iir
