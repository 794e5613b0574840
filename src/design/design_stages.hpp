// The stages of the design engine and the three filter-record variants.
//
// Frequencies are in the prewarped analogue scale Ω = 2·tan(ω/2), ω in
// radians per sample; the low-pass prototype has its pass-band edge at 1 (at
// √k for the elliptic prototype) and its stop-band edge at 1/k (1/√k).
#pragma once

#include <cstdint>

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

// Band-edge normalisation: stores the prewarped edges and yields the
// selectivity k, the frequency scale B, the centre term C = Ωp1·Ωp2 (band
// types only; left unchanged otherwise) and the discrimination ratio
// D = (10^(Aa/10) − 1)/(10^(Ap/10) − 1). Reads the filter type, the edge
// angles, Ap and the achieved attenuation field (still holding Aa).
void NormaliseBandEdges(FilterRecord& record, Real& k, Real& B, Real& C, Real& D);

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
int chooseOrder(Real n, std::uint8_t filterType);

// The two members of the frequency transformation; both update S and L and
// fill the response table. `unroundedSplit`: the band types' quartics are
// split on their unrounded coefficients (the narrow elliptic designs).
void transformAllPole(FilterRecord& record, Real B, Real C);
void transformWithZeros(FilterRecord& record, Real B, Real C, bool unroundedSplit = false);

// Squared magnitudes |N(jΩ)|², |D(jΩ)|² of sections 0..S as polynomials in
// w = Ω²: (p0², p1² − 2·p0·p2, p2²) for numerator then denominator.
void fillResponseTable(FilterRecord& record);

// Butterworth: the base variant, all-pole transformation.
class ButterworthFilter : public FilterRecord {
 public:
  ButterworthFilter() : FilterRecord(Approximation::Butterworth) {}

 protected:
  explicit ButterworthFilter(Approximation a) : FilterRecord(a) {}
  void DesignPrototype(Real k, Real D, Real& B) override;
  void TransformPrototype(Real B, Real C) override;
};

// Chebyshev: equiripple pass band; inherits the all-pole transformation.
class ChebyshevFilter : public ButterworthFilter {
 public:
  ChebyshevFilter() : ButterworthFilter(Approximation::Chebyshev) {}

 protected:
  void DesignPrototype(Real k, Real D, Real& B) override;
};

// Elliptic (Cauer): equiripple in both bands, zeros on the imaginary axis.
class EllipticFilter : public ButterworthFilter {
 public:
  EllipticFilter() : ButterworthFilter(Approximation::Elliptic) {}

 protected:
  void DesignPrototype(Real k, Real D, Real& B) override;
  void TransformPrototype(Real B, Real C) override;

 private:
  // The prototype took the accurate nome or the exact pole argument Λ; its
  // poles may then be damped so lightly that the band types split their
  // quartics unrounded (transform.cpp).
  bool exactPoles_ = false;
};

}  // namespace iir
