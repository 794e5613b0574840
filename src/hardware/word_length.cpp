// Searching the word length.
//
// A section's numerator c0 + c1·z⁻¹ + c2·z⁻² is c0·(1 − r1·z⁻¹)(1 − r2·z⁻¹),
// and on the unit circle each root contributes a factor that is a sum of
// non-negative terms:
//
//   real r ≥ 0:       |e^jω − r|² = (1 − r)² + 4r·sin²(ω/2)
//   real r < 0:       |e^jω − r|² = (1 + r)² + 4|r|·cos²(ω/2)
//   pair ρ·e^(±jθ):   ((1 − ρ)² + 4ρ·sin²((ω − θ)/2)) · ((1 − ρ)² + 4ρ·sin²((ω + θ)/2))
//
// so the squared magnitude never comes from the difference of large terms,
// however close a root lies to z = 1 or −1 (the cosine form
// P0 + P1·cos ω + P2·cos 2ω loses every digit there). The roots themselves
// come from exact quantities: the quantised coefficients are integers times
// one power of two, so the discriminant c1² − 4·c0·c2 and c0 − c2 are formed
// exactly in 128-bit integers, and
//
//   ρ² = c2/c0,   1 − ρ = (c0 − c2)/(c0·(1 + ρ)),   tan θ = √(4c0c2 − c1²)/(−c1·sgn c0).
//
// The search runs from 63 bits down and stops at the first word that fails:
// the answer is the one above it, since every longer word has then been seen
// to pass.
#include "hardware/word_length.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "realise/realise.hpp"

namespace iir::hw {

namespace {

__extension__ typedef __int128 Wide;

constexpr Real kPi = std::numbers::pi_v<Real>;
constexpr Real kInfinity = std::numeric_limits<Real>::infinity();
// Uniform samples per band, and samples between neighbouring nodes (band
// edges, root angles, uniform samples): every ripple and lobe lies between
// the angles of two roots, so each is sampled however narrow it is.
constexpr int kUniformSamples = 64;
constexpr int kSubdivisions = 4;
// Golden-section steps: the bracket shrinks by 0.618 per step, to 1e−6 of
// the interval after 30; the loss near a peak is flat to second order, so
// the dB tolerance sees nothing finer.
constexpr int kRefineSteps = 30;

// One root's factor of |·|² at ω, from s = sin(ω/2), c = cos(ω/2).
struct RealRoot {
  Real m = 0, k = 0;  // (1 ∓ r)², 4|r|
  bool positive = true;
  Real at(Real s, Real c) const { return positive ? m + k * s * s : m + k * c * c; }
};
struct RootPair {
  Real m = 0, k = 0;                         // (1 − ρ)², 4ρ
  Real cosHalf = 1, sinHalf = 0, theta = 0;  // of θ/2, and θ
  Real at(Real s, Real c) const {
    const Real below = s * cosHalf - c * sinHalf;  // sin((ω − θ)/2)
    const Real above = s * cosHalf + c * sinHalf;  // sin((ω + θ)/2)
    return (m + k * below * below) * (m + k * above * above);
  }
};

// A polynomial c0 + c1·z⁻¹ + c2·z⁻² as its squared leading coefficient and
// its roots away from z = 0 (which have |e^jω| = 1).
struct Factored {
  Real gain = 1;
  std::vector<RealRoot> reals;
  std::vector<RootPair> pairs;

  Real at(Real s, Real c) const {
    Real g = gain;
    for (const RealRoot& r : reals) g *= r.at(s, c);
    for (const RootPair& p : pairs) g *= p.at(s, c);
    return g;
  }
};

void addRealRoot(Factored& f, Real r) {
  if (r == 0) return;
  const Real distance = r > 0 ? 1 - r : 1 + r;
  f.reals.push_back({distance * distance, 4 * std::fabs(r), r > 0});
}

// The values as integers times one power of two, when each integer stays
// within 2^62 (so that c1² − 4·c0·c2 fits 128 bits).
bool asIntegers(const Real (&c)[3], Real (&scaled)[3], Wide (&integer)[3]) {
  int lowest = INT_MAX;
  for (Real v : c) {
    if (v == 0) continue;
    int e = 0;
    const Real m = std::frexp(std::fabs(v), &e);  // v = m·2^e, ½ ≤ m < 1
    const auto bits = static_cast<std::uint64_t>(std::ldexp(m, 64));
    lowest = std::min(lowest, e - 64 + std::countr_zero(bits));
  }
  if (lowest == INT_MAX) return false;
  for (int i = 0; i < 3; ++i) {
    scaled[i] = std::ldexp(c[i], -lowest);
    if (std::fabs(scaled[i]) > 0x1p62L) return false;
    integer[i] = static_cast<std::int64_t>(scaled[i]);
  }
  return true;
}

Factored factor(Real c0, Real c1, Real c2) {
  Factored f;
  // Leading or trailing zero coefficients lower the degree: a root at z = 0
  // or at infinity contributes |e^jω| = 1.
  if (c0 == 0) c0 = c1, c1 = c2, c2 = 0;
  if (c0 == 0) c0 = c1, c1 = 0;
  if (c0 == 0) {
    f.gain = 0;  // the zero polynomial
    return f;
  }
  f.gain = c0 * c0;
  if (c2 == 0) {
    addRealRoot(f, -c1 / c0);
    return f;
  }
  Real scaled[3];
  Wide integer[3];
  Real discriminant;
  if (asIntegers({c0, c1, c2}, scaled, integer)) {
    c0 = scaled[0], c1 = scaled[1], c2 = scaled[2];  // the same roots
    discriminant = static_cast<Real>(integer[1] * integer[1] - 4 * integer[0] * integer[2]);
  } else {
    discriminant = c1 * c1 - 4 * c0 * c2;
  }
  if (discriminant < 0) {
    const Real rho = std::sqrt(c2 / c0);
    const Real gap = (c0 - c2) / (c0 * (1 + rho));  // 1 − ρ, c0 − c2 exact
    RootPair p;
    p.m = gap * gap;
    p.k = 4 * rho;
    p.theta = std::atan2(std::sqrt(-discriminant), c0 > 0 ? -c1 : c1);
    p.cosHalf = std::cos(p.theta / 2);
    p.sinHalf = std::sin(p.theta / 2);
    f.pairs.push_back(p);
  } else {
    // The root of larger size from the sum without cancellation, the other
    // from the product of the roots c2/c0.
    const Real t = -(c1 + std::copysign(std::sqrt(discriminant), c1)) / 2;
    addRealRoot(f, t / c0);
    addRealRoot(f, c2 / t);
  }
  return f;
}

// Numerator and denominator factors of every section.
struct Response {
  std::vector<Factored> numerators, denominators;

  explicit Response(const std::vector<Biquad>& sections) {
    for (const Biquad& b : sections) {
      numerators.push_back(factor(b.a0, b.a1, b.a2));
      denominators.push_back(factor(1, b.b1, b.b2));
    }
  }

  Real gain(Real omega) const { return gain(std::sin(omega / 2), std::cos(omega / 2)); }

  // At the angle ω with s = sin(ω/2), c = cos(ω/2).
  Real gain(Real s, Real c) const {
    Real g = 1;
    for (std::size_t i = 0; i < numerators.size(); ++i) {
      g *= numerators[i].at(s, c) / denominators[i].at(s, c);
    }
    return g;
  }

  // The angles in [0, π] of every root: where ripples and lobes turn.
  std::vector<Real> rootAngles() const {
    std::vector<Real> angles;
    for (const auto* side : {&numerators, &denominators}) {
      for (const Factored& f : *side) {
        for (const RootPair& p : f.pairs) angles.push_back(p.theta);
      }
    }
    return angles;
  }
};

// The loss is −10·log10 |H|², so the worst point of a band is the smallest
// gain of a pass band and the largest of a stop band; the search works on
// the gain with that sign (larger is worse) and takes the logarithm once.
Real badness(const MaskBand& band, Real gain) { return band.pass ? -gain : gain; }

// The violation in dB of a band whose worst gain is g.
Real violationDb(const MaskBand& band, Real gain) {
  // A zero on the circle is infinite loss.
  const Real loss = gain > 0 ? -10 * std::log10(gain) : kInfinity;
  return band.pass ? loss - band.limit : band.limit - loss;
}

// The sample angles of a band: its ends, a uniform grid, and the root angles
// inside it, each gap then subdivided.
std::vector<Real> samplesOf(const MaskBand& band, const std::vector<Real>& rootAngles) {
  if (!(band.hi > band.lo)) return {band.lo};
  std::vector<Real> nodes;
  for (int j = 0; j <= kUniformSamples; ++j) {
    nodes.push_back(band.lo + (band.hi - band.lo) * j / kUniformSamples);
  }
  for (Real a : rootAngles) {
    if (a > band.lo && a < band.hi) nodes.push_back(a);
  }
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  std::vector<Real> samples;
  for (std::size_t j = 0; j + 1 < nodes.size(); ++j) {
    for (int k = 0; k < kSubdivisions; ++k) {
      samples.push_back(nodes[j] + (nodes[j + 1] - nodes[j]) * k / kSubdivisions);
    }
  }
  samples.push_back(nodes.back());
  return samples;
}

// Largest violation of the bands in dB; stops early once it exceeds
// `enough`.
Real worstViolation(const std::vector<Biquad>& sections, const std::vector<MaskBand>& mask,
                    Real enough) {
  const Response response(sections);
  const std::vector<Real> angles = response.rootAngles();
  Real worst = -kInfinity;
  std::vector<Real> sampled, halfSines, halfCosines;
  for (const MaskBand& band : mask) {
    const std::vector<Real> w = samplesOf(band, angles);
    const std::size_t n = w.size();
    halfSines.resize(n);
    halfCosines.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      halfSines[j] = std::sin(w[j] / 2);
      halfCosines[j] = std::cos(w[j] / 2);
    }
    // The badness beyond which the band breaks its limit by more than `enough`.
    const Real allowedLoss = band.pass ? band.limit + enough : band.limit - enough;
    const Real tooBad =
        std::isfinite(enough) ? badness(band, std::pow(Real{10}, -allowedLoss / 10)) : kInfinity;
    Real bandWorst = -kInfinity;
    sampled.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      sampled[j] = badness(band, response.gain(halfSines[j], halfCosines[j]));
      bandWorst = std::max(bandWorst, sampled[j]);
    }
    // Polish every sampled local maximum of the badness (band ends
    // included) between its neighbours.
    for (std::size_t j = 0; n >= 2 && j < n && bandWorst <= tooBad; ++j) {
      if (j > 0 && sampled[j - 1] > sampled[j]) continue;
      if (j + 1 < n && sampled[j + 1] > sampled[j]) continue;
      Real a = w[j > 0 ? j - 1 : j], b = w[j + 1 < n ? j + 1 : j];
      auto at = [&](Real omega) { return badness(band, response.gain(omega)); };
      const Real gamma = (std::sqrt(5.0L) - 1) / 2;
      Real x1 = b - gamma * (b - a), x2 = a + gamma * (b - a);
      Real f1 = at(x1), f2 = at(x2);
      for (int step = 0; step < kRefineSteps; ++step) {
        if (f1 > f2) {
          b = x2, x2 = x1, f2 = f1, x1 = b - gamma * (b - a), f1 = at(x1);
        } else {
          a = x1, x1 = x2, f1 = f2, x2 = a + gamma * (b - a), f2 = at(x2);
        }
      }
      bandWorst = std::max({bandWorst, f1, f2});
    }
    worst = std::max(worst, violationDb(band, band.pass ? -bandWorst : bandWorst));
    if (worst > enough) return worst;
  }
  return worst;
}

}  // namespace

std::vector<MaskBand> maskOf(const DigitalCascade& record) {
  const Edges& w = record.angles;  // ωa1, ωa2, ωp1, ωp2
  const Real ap = record.spec.ap;
  const Real aa = record.spec.aa;
  const MaskBand passLow{0, w[kFp1], true, ap}, stopHigh{w[kFa1], kPi, false, aa};
  switch (record.spec.type) {
    case FilterType::LowPass:
      return {passLow, stopHigh};
    case FilterType::HighPass:
      return {{0, w[kFa1], false, aa}, {w[kFp1], kPi, true, ap}};
    case FilterType::BandPass:
      return {{0, w[kFa1], false, aa}, {w[kFp1], w[kFp2], true, ap}, {w[kFa2], kPi, false, aa}};
    default:  // band-stop
      return {passLow, {w[kFa1], w[kFa2], false, aa}, {w[kFp2], kPi, true, ap}};
  }
}

std::vector<Biquad> heldFilter(const DaCascade& cascade, Held held) {
  std::vector<Biquad> sections;
  const int shift = cascade.romIntegerBits + 1 - cascade.wordLength;
  for (const DaSection& s : cascade.sections) {
    if (held == Held::CoefficientTable) {
      sections.push_back(s.quantised);
      continue;
    }
    // The entries addressed by one bit: X0 = 1, X1 = 2, X2 = 4, Y1 = 8,
    // Y2 = 16; the feedback entries hold −b1 and −b2. A first-order section
    // has only X0, X1 and Y1.
    auto word = [&](int entry) { return std::ldexp(static_cast<Real>(s.rom[entry]), shift); };
    Biquad b{word(1), word(2), word(4), -word(8), -word(16)};
    if (s.firstOrder) b.a2 = b.b2 = 0;
    sections.push_back(b);
  }
  return sections;
}

Real squaredGain(const std::vector<Biquad>& sections, Real omega) {
  return Response(sections).gain(omega);
}

Real maskViolation(const std::vector<Biquad>& sections, const std::vector<MaskBand>& mask) {
  return worstViolation(sections, mask, kInfinity);
}

Real maskViolation(const DaCascade& cascade, const std::vector<MaskBand>& mask) {
  return maskViolation(heldFilter(cascade, Held::CoefficientTable), mask);
}

MinWordLengths minWordLengths(FilterRecord& record) {
  const int original = record.wordLength;
  const std::vector<MaskBand> mask = maskOf(record);
  MinWordLengths found;
  bool romFailed = false, tableFailed = false;
  for (int W = kMaxWordLength; W >= kShortestWord && !(romFailed && tableFailed); --W) {
    record = quantised(record, W);
    const DaCascade cascade = daCascade(record);
    auto meets = [&](Held held) {
      return worstViolation(heldFilter(cascade, held), mask, kMaskToleranceDb) <= kMaskToleranceDb;
    };
    if (!romFailed) {
      romFailed = !meets(Held::RomWords);
      if (!romFailed) found.romWords = W;
    }
    if (!tableFailed) {
      tableFailed = !meets(Held::CoefficientTable);
      if (!tableFailed) found.coefficientTable = W;
    }
  }
  record = quantised(record, found.romWords != 0 ? found.romWords : original);
  return found;
}

int minWordLength(FilterRecord& record) { return minWordLengths(record).romWords; }

}  // namespace iir::hw
