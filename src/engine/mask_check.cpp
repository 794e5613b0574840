// The mask check of a designed cascade.
//
// A section c0 + c1·x + c2·x², x = z⁻¹ = e^−jω, is expanded about the point
// x = e (e = 1 for ω ≤ π/2, −1 above), x = e + d:
//   P(e) + P′(e)·d + c2·d²,  P(e) = c0 + e·c1 + c2,  P′(e) = c1 + 2e·c2,
// with d = −2·sin²(ω/2) − j·sin ω about 1 and 2·cos²(ω/2) − j·sin ω about −1,
// both free of cancellation. P(e) is the sum that cancels for a pole pair
// near x = e (it is of the order of the squared distance); formed from two
// error-free additions it keeps every digit the coefficients carry, so the
// response of the stored coefficients comes out to a few units in the last
// place of the remainder rather than of the coefficients.
//
// Samples: every band of the mask uniformly and geometrically towards each
// edge it shares with a transition band (down to 1e-14 of its width: the
// ripples next to a narrow transition crowd there), and a cluster around every complex pole pair
// scaled to its distance from the unit circle. The extremes are then
// refined by a golden-section search between their neighbours.
#include "engine/mask_check.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/numeric.hpp"
#include "realise/golden_section.hpp"

namespace iir {
namespace {

constexpr Real kGainFloor = 1e-40L;  // 400 dB, the achieved attenuation's cap

// a + b = s + err exactly (Knuth's two-sum; valid in any rounding-to-nearest
// binary format without extra precision).
void twoSum(Real a, Real b, Real& s, Real& err) {
  s = a + b;
  const Real bVirtual = s - a;
  err = (a - (s - bVirtual)) + (b - bVirtual);
}

// a + b + c, rounded once up to the last bits of the error terms.
Real sum3(Real a, Real b, Real c) {
  Real s1 = 0, e1 = 0, s2 = 0, e2 = 0;
  twoSum(a, b, s1, e1);
  twoSum(s1, c, s2, e2);
  return s2 + (e1 + e2);
}

// The point of expansion and the offset d from it, for one frequency.
struct Offset {
  Real e, dr, di;
};

Offset offsetAt(Real omega) {
  const Real half = omega / 2.0L;
  if (omega <= kPi / 2.0L) {
    const Real s = std::sin(half);
    return {1.0L, -2.0L * s * s, -std::sin(omega)};
  }
  const Real c = std::cos(half);
  return {-1.0L, 2.0L * c * c, -std::sin(omega)};
}

// |c0 + c1·x + c2·x²|² at x = e + d.
Real polynomialSquared(Real c0, Real c1, Real c2, const Offset& o) {
  const Real p0 = sum3(c0, o.e * c1, c2);
  const Real p1 = c1 + 2.0L * o.e * c2;
  const Real re = p0 + p1 * o.dr + c2 * (o.dr * o.dr - o.di * o.di);
  const Real im = p1 * o.di + c2 * (2.0L * o.dr * o.di);
  return re * re + im * im;
}

// |H(e^jω)|² of sections 0..S. A section's z⁰, z⁻¹, z⁻² coefficients are
// slots 2, 1, 0 of numerator and denominator; a first-order section (z⁰
// coefficients 0) is the same polynomial times z⁻¹, which leaves the
// magnitude as it is.
Real cascadeGain(const DigitalCascade& record, Real omega) {
  const Offset o = offsetAt(omega);
  Real gain = 1.0L;
  for (int i = 0; i <= record.lastSection; ++i) {
    const Sextet& c = record.sections[i];
    gain *= polynomialSquared(c[kNum2], c[kNum1], c[kNum0], o) /
            polynomialSquared(c[kDen2], c[kDen1], c[kDen0], o);
  }
  return gain;
}

Real lossDb(Real gain) {
  if (!(gain >= kGainFloor)) gain = kGainFloor;
  if (gain > 1.0L / kGainFloor) gain = 1.0L / kGainFloor;
  return -10.0L * std::log10(gain);
}

struct Band {
  Real lo, hi;  // digital angles
  bool pass;
  std::vector<Real> at;
};

std::vector<Band> bandsOf(const DigitalCascade& r) {
  const Edges& w = r.angles;
  switch (r.spec.type) {
    case FilterType::LowPass:
      return {{0, w[kFp1], true, {}}, {w[kFa1], kPi, false, {}}};
    case FilterType::HighPass:
      return {{0, w[kFa1], false, {}}, {w[kFp1], kPi, true, {}}};
    case FilterType::BandPass:
      return {{0, w[kFa1], false, {}}, {w[kFp1], w[kFp2], true, {}}, {w[kFa2], kPi, false, {}}};
    default:
      return {{0, w[kFp1], true, {}}, {w[kFa1], w[kFa2], false, {}}, {w[kFp2], kPi, true, {}}};
  }
}

// Angle and distance from the unit circle of the upper pole of a
// second-order denominator 1 + b1·x + b2·x² with complex poles (x = z⁻¹, so
// the poles in z are the roots of z² + b1·z + b2); false for real poles.
// Expanded about z = e like the polynomials above: z = e + u with
// u² + (b1 + 2e)·u + (1 + e·b1 + b2) = 0.
bool polePlace(Real b1, Real b2, Real& angle, Real& distance) {
  const Real e = b1 < 0 ? 1.0L : -1.0L;
  const Real s1 = b1 + 2.0L * e;
  const Real s0 = sum3(1.0L, e * b1, b2);
  const Real disc = s1 * s1 - 4.0L * s0;
  if (!(disc < 0)) return false;
  const Real ur = -s1 / 2.0L, ui = std::sqrt(-disc) / 2.0L;
  angle = std::atan2(ui, e + ur);
  distance = std::fabs(2.0L * e * ur + ur * ur + ui * ui) / 2.0L;
  return std::isfinite(angle) && std::isfinite(distance);
}

void addSample(std::vector<Band>& bands, Real omega) {
  for (Band& b : bands) {
    if (omega >= b.lo && omega <= b.hi) b.at.push_back(omega);
  }
}

void placeSamples(const DigitalCascade& record, std::vector<Band>& bands) {
  constexpr int kUniform = 128;
  constexpr int kGeometricSteps = 224;  // 10^(−t/16), t = 16..224: down to 1e-14
  for (Band& b : bands) {
    const Real width = b.hi - b.lo;
    for (int j = 0; j <= kUniform; ++j) b.at.push_back(b.lo + width * j / kUniform);
    for (int t = 16; t <= kGeometricSteps; ++t) {
      const Real offset = width * std::pow(10.0L, -static_cast<Real>(t) / 16.0L);
      if (b.lo > 0) b.at.push_back(b.lo + offset);  // 0 and π border no transition
      if (b.hi < kPi) b.at.push_back(b.hi - offset);
    }
  }
  constexpr int kPolePoints = 24;
  for (int i = 0; i <= record.lastSection; ++i) {
    const Sextet& c = record.sections[i];
    if (c[kDen2] != 1.0L) continue;  // first order: a real pole
    Real angle = 0, distance = 0;
    if (!polePlace(c[kDen1], c[kDen0], angle, distance)) continue;
    const Real step = std::max(distance, angle * 1e-15L) / 6.0L;
    for (int j = -kPolePoints; j <= kPolePoints; ++j) addSample(bands, angle + step * j);
  }
}

}  // namespace

MaskMeasure measureMask(const DigitalCascade& record) {
  const Real aa = record.spec.aa;
  std::vector<Band> bands = bandsOf(record);
  placeSamples(record, bands);
  MaskMeasure m;
  m.leastLoss = 1e300L;
  m.passLoss = -1e300L;
  m.stopLoss = 1e300L;
  const auto loss = [&](Real omega) { return lossDb(cascadeGain(record, omega)); };
  for (Band& b : bands) {
    std::vector<Real>& at = b.at;
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<Real> value(at.size());
    Real highest = -1e300L, lowest = 1e300L;
    for (std::size_t j = 0; j < at.size(); ++j) {
      value[j] = loss(at[j]);
      if (!(value[j] <= highest)) highest = value[j];  // a NaN stays the worst
      if (!(value[j] >= lowest)) lowest = value[j];
    }
    // Every sampled extreme that comes near the mask's limit is refined
    // between its neighbours, inside the band: the ripples of an equiripple
    // band are all about as high, and the worst sample need not sit on the
    // worst ripple. The golden-section search stops at 1e-4 of the bracket,
    // where the value at a smooth extreme is settled far below 1e-4 dB.
    const auto refine = [&](std::size_t j, Real sign) {
      const Real lo = at[j > 0 ? j - 1 : j], hi = at[j + 1 < at.size() ? j + 1 : j];
      if (!(lo < hi) || !std::isfinite(value[j])) return value[j];
      const auto F = [&](Real omega) { return sign * loss(omega); };
      const GoldenMaximum g = goldenSectionMaximum(F, (hi - lo) * 1e4L, lo, hi, false, kPi);
      return sign * std::max(sign * value[j], g.value);
    };
    constexpr Real kNearLimitDb = 0.5L;
    const Real peakLimit = record.spec.ap + kMaskToleranceDb - kNearLimitDb;
    const Real dipLimit = (b.pass ? -kMaskToleranceDb : aa - kMaskToleranceDb) + kNearLimitDb;
    for (std::size_t j = 0; j < at.size() && std::isfinite(highest) && std::isfinite(lowest); ++j) {
      const bool peak =
          (j == 0 || value[j - 1] <= value[j]) && (j + 1 == at.size() || value[j + 1] <= value[j]);
      const bool dip =
          (j == 0 || value[j - 1] >= value[j]) && (j + 1 == at.size() || value[j + 1] >= value[j]);
      if (b.pass && peak && value[j] >= peakLimit) highest = std::max(highest, refine(j, 1.0L));
      if (dip && value[j] <= dipLimit) lowest = std::min(lowest, refine(j, -1.0L));
    }
    if (b.pass) {
      m.passLoss = std::isnan(highest) ? highest : std::max(m.passLoss, highest);
      m.leastLoss = std::isnan(lowest) ? lowest : std::min(m.leastLoss, lowest);
    } else {
      m.stopLoss = std::isnan(lowest) ? lowest : std::min(m.stopLoss, lowest);
    }
  }
  m.edgeLoss = loss(record.angles[kFa1]);
  if (isBand(record.spec.type)) m.edgeLoss = std::min(m.edgeLoss, loss(record.angles[kFa2]));
  return m;
}

bool meetsMask(const DigitalCascade& record, const MaskMeasure& m) {
  return m.leastLoss >= -kMaskToleranceDb && m.passLoss <= record.spec.ap + kMaskToleranceDb &&
         m.stopLoss >= record.spec.aa - kMaskToleranceDb &&
         std::fabs(m.edgeLoss - record.achievedAttenuation) <= kMaskToleranceDb;
}

}  // namespace iir
