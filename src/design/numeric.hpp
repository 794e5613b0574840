// Real and complex helpers shared by the approximations, the frequency
// transformation and gain scaling. Everything is extended precision and is
// built on the library's sqrt, exp, log, sin and cos only.
#pragma once

#include <array>

#include "core/real.hpp"
#include "design/filter_record.hpp"

namespace iir {

// x^y = exp(y·ln x), x > 0; no special cases.
Real Power(Real x, Real y);
Real Sinh(Real x);
Real Cosh(Real x);
Real ArcSinh(Real x);
// x ≥ 1.
Real ArcCosh(Real x);

struct Complex {
  Real re;
  Real im;
};

Complex MakeComplex(Real re, Real im);
Complex ComplexAdd(Complex a, Complex b);
Complex ComplexMul(Complex a, Complex b);
Complex ComplexDiv(Complex a, Complex b);
// (r·a.re, r·a.im); callers pass r already rounded by toShortReal().
Complex ComplexScale(Real r, Complex a);

// Rounds to the 48-bit short real: 40 significant bits, the first dropped bit
// rounding half up (the later dropped bits are ignored), a carry out of the
// significand raising the exponent. Magnitudes below 2^-128 become 0; those
// that need 2^127 or more overflow to infinity.
Real toShortReal(Real x);

// Roots of w² − p·w + q = 0 as r1 = sqrt|w1|, r2 = sqrt|w2| (w1 ≥ w2);
// needs p² ≥ 4q. For p, q > 0: z⁴ + p·z² + q = (z² + r1²)(z² + r2²).
void BiquadraticRoots(Real p, Real q, Real& r1, Real& r2);

// c0, c1, c2, c3 of the monic quartic z⁴ + c3·z³ + c2·z² + c1·z + c0; after
// SplitQuartic the two monic quadratics z² + c1·z + c0 and z² + c3·z + c2.
using Quartic = std::array<Real, 4>;

// N(z)/D(z) with N = z⁴ + A3·z³ + A2·z² + A1·z + A0 and
// D = B3·z³ + B2·z² + B1·z + B0, A1..A3 and B1..B3 first rounded to short reals.
Complex QuarticNewtonRatio(const Quartic& A, const Quartic& B, Complex z);

struct SplitOutcome {
  int newtonSteps = 0;     // 0 for an even quartic (no iteration)
  bool rootSolve = false;  // Newton gave up; the roots were found another way
};

// Splits the monic quartic c in place into two real monic quadratics, the
// first holding the complex root that Newton's iteration from −1 − j reaches.
// With `polish` that root, once found, is refined by Newton's steps on the
// unrounded coefficients before the factors are formed (transform.cpp says
// which sections need it).
SplitOutcome SplitQuartic(Quartic& c, bool polish = false);

// Upper bound on the Newton steps of SplitQuartic. The quartics of the band
// transformations need a handful; a start far from every root needs a few
// dozen at most before quadratic convergence sets in.
inline constexpr int kNewtonStepLimit = 200;

}  // namespace iir
