// Searching the word length.
//
// A section (a0 + a1·z⁻¹ + a2·z⁻²)/(1 + b1·z⁻¹ + b2·z⁻²) has on the unit
// circle the squared magnitude
//
//   |H|² = (a0² + a1² + a2² + 2(a0a1 + a1a2)·cos ω + 2a0a2·cos 2ω)
//        / (1 + b1² + b2² + 2(b1 + b1b2)·cos ω + 2b2·cos 2ω),
//
// so with cos ω and cos 2ω of every grid angle computed once, each word
// length costs a few multiplications per section and angle. The search runs
// from 63 bits down and stops at the first word that fails: the answer is
// the one above it, since every longer word has then been seen to pass.
#include "hardware/word_length.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "realise/realise.hpp"

namespace iir::hw {

namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;
// Grid samples per band for each section (every section adds at most one
// ripple or lobe to a band), and a floor for short cascades.
constexpr int kSamplesPerSection = 24;
constexpr int kMinSamples = 64;
// Golden-section steps: the bracket of a grid interval shrinks by 0.618 per
// step, to 1e−5 of the interval after 24; the loss near a peak is flat to
// second order, so the dB tolerance sees nothing finer.
constexpr int kRefineSteps = 24;

// Cosine-form polynomials of the cascade's sections.
struct CosinePolynomials {
  Real n0, n1, n2, d0, d1, d2;
};

std::vector<CosinePolynomials> polynomialsOf(const DaCascade& cascade) {
  std::vector<CosinePolynomials> p;
  for (const DaSection& s : cascade.sections) {
    const Biquad& c = s.quantised;
    p.push_back({c.a0 * c.a0 + c.a1 * c.a1 + c.a2 * c.a2, 2 * (c.a0 * c.a1 + c.a1 * c.a2),
                 2 * c.a0 * c.a2, 1 + c.b1 * c.b1 + c.b2 * c.b2, 2 * (c.b1 + c.b1 * c.b2),
                 2 * c.b2});
  }
  return p;
}

// |H|² at the angle whose cosines are (u, v).
Real gainAt(const std::vector<CosinePolynomials>& p, Real u, Real v) {
  Real g = 1;
  for (const CosinePolynomials& s : p) {
    g *= (s.n0 + s.n1 * u + s.n2 * v) / (s.d0 + s.d1 * u + s.d2 * v);
  }
  return g;
}

// The loss is −10·log10 |H|², so the worst point of a band is the smallest
// gain of a pass band and the largest of a stop band; the search works on
// the gain with that sign (larger is worse) and takes the logarithm once.
Real badness(const MaskBand& band, Real gain) { return band.pass ? -gain : gain; }

// The gain is a rational function of u = cos ω alone (cos 2ω = 2u² − 1),
// and u runs monotonically over [0, π]: the refinement searches in u and
// never takes a cosine.
Real badnessAt(const std::vector<CosinePolynomials>& p, const MaskBand& band, Real u) {
  return badness(band, gainAt(p, u, 2 * u * u - 1));
}

// The violation in dB of a band whose worst gain is g.
Real violationDb(const MaskBand& band, Real gain) {
  // A zero on the circle is infinite loss.
  const Real loss = gain > 0 ? -10 * std::log10(gain) : std::numeric_limits<Real>::infinity();
  return band.pass ? loss - band.limit : band.limit - loss;
}

// The grid of one band: the cosines of its sample angles, shared by every word
// length.
struct BandGrid {
  MaskBand band;
  std::vector<Real> u, v;  // cos ω and cos 2ω of the samples
};

std::vector<BandGrid> gridsOf(const std::vector<MaskBand>& mask, std::size_t sections) {
  std::vector<BandGrid> grids;
  const int n = std::max<int>(kMinSamples, kSamplesPerSection * static_cast<int>(sections));
  for (const MaskBand& band : mask) {
    BandGrid g;
    g.band = band;
    const int points = band.hi > band.lo ? n : 0;
    for (int j = 0; j <= points; ++j) {
      const Real w = band.lo + (band.hi - band.lo) * j / std::max(points, 1);
      g.u.push_back(std::cos(w));
      g.v.push_back(std::cos(2 * w));
    }
    grids.push_back(std::move(g));
  }
  return grids;
}

// Largest violation of the bands in dB; stops early once it exceeds
// `enough`.
Real worstViolation(const std::vector<CosinePolynomials>& p, const std::vector<BandGrid>& grids,
                    Real enough) {
  Real worst = -std::numeric_limits<Real>::infinity();
  std::vector<Real> sampled;
  for (const BandGrid& g : grids) {
    const std::size_t n = g.u.size();
    if (n == 0) continue;
    // The badness beyond which the band breaks its limit by more than `enough`.
    const Real allowedLoss = g.band.pass ? g.band.limit + enough : g.band.limit - enough;
    const Real tooBad = std::isfinite(enough)
                            ? badness(g.band, std::pow(Real{10}, -allowedLoss / 10))
                            : std::numeric_limits<Real>::infinity();
    Real bandWorst = -std::numeric_limits<Real>::infinity();
    sampled.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      sampled[j] = badness(g.band, gainAt(p, g.u[j], g.v[j]));
      bandWorst = std::max(bandWorst, sampled[j]);
    }
    // Polish every sampled local maximum of the badness (band ends
    // included) between its neighbours.
    for (std::size_t j = 0; j < n && bandWorst <= tooBad; ++j) {
      if (j > 0 && sampled[j - 1] > sampled[j]) continue;
      if (j + 1 < n && sampled[j + 1] > sampled[j]) continue;
      if (n < 2) continue;
      Real a = g.u[j + 1 < n ? j + 1 : j], b = g.u[j > 0 ? j - 1 : j];  // u falls as ω rises
      const Real gamma = (std::sqrt(5.0L) - 1) / 2;
      Real x1 = b - gamma * (b - a), x2 = a + gamma * (b - a);
      Real f1 = badnessAt(p, g.band, x1), f2 = badnessAt(p, g.band, x2);
      for (int step = 0; step < kRefineSteps; ++step) {
        if (f1 > f2) {
          b = x2, x2 = x1, f2 = f1, x1 = b - gamma * (b - a), f1 = badnessAt(p, g.band, x1);
        } else {
          a = x1, x1 = x2, f1 = f2, x2 = a + gamma * (b - a), f2 = badnessAt(p, g.band, x2);
        }
      }
      bandWorst = std::max({bandWorst, f1, f2});
    }
    worst = std::max(worst, violationDb(g.band, g.band.pass ? -bandWorst : bandWorst));
    if (worst > enough) return worst;
  }
  return worst;
}

}  // namespace

std::vector<MaskBand> maskOf(const FilterRecord& record, Real aa) {
  const Edges& w = record.angles;  // ωa1, ωa2, ωp1, ωp2
  const Real ap = record.ap;
  const MaskBand passLow{0, w[kFp1], true, ap}, stopHigh{w[kFa1], kPi, false, aa};
  switch (record.filterType) {
    case kLowPass:
      return {passLow, stopHigh};
    case kHighPass:
      return {{0, w[kFa1], false, aa}, {w[kFp1], kPi, true, ap}};
    case kBandPass:
      return {{0, w[kFa1], false, aa}, {w[kFp1], w[kFp2], true, ap}, {w[kFa2], kPi, false, aa}};
    default:  // band-stop
      return {passLow, {w[kFa1], w[kFa2], false, aa}, {w[kFp2], kPi, true, ap}};
  }
}

Real maskViolation(const DaCascade& cascade, const std::vector<MaskBand>& mask) {
  return worstViolation(polynomialsOf(cascade), gridsOf(mask, cascade.sections.size()),
                        std::numeric_limits<Real>::infinity());
}

int minWordLength(FilterRecord& record, Real aa) {
  const int original = record.wordLength;
  const std::vector<MaskBand> mask = maskOf(record, aa);
  quantise(record, kLongestWord);
  const std::vector<BandGrid> grids = gridsOf(mask, daCascade(record).sections.size());
  int found = 0;
  for (int W = kLongestWord; W >= kShortestWord; --W) {
    quantise(record, W);
    if (worstViolation(polynomialsOf(daCascade(record)), grids, kMaskToleranceDb) >
        kMaskToleranceDb) {
      break;
    }
    found = W;
  }
  quantise(record, found != 0 ? found : original);
  return found;
}

}  // namespace iir::hw
