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

// Loss in dB at the angle whose cosines are (u, v).
Real lossDb(const std::vector<CosinePolynomials>& p, Real u, Real v) {
  Real g = 1;
  for (const CosinePolynomials& s : p) {
    g *= (s.n0 + s.n1 * u + s.n2 * v) / (s.d0 + s.d1 * u + s.d2 * v);
  }
  // A zero on the circle is infinite loss; a pole on it, none to speak of.
  if (!(g > 0)) return std::numeric_limits<Real>::infinity();
  return -10 * std::log10(g);
}

// By how much the loss at ω breaks the band's limit (positive: broken).
Real violationAt(const std::vector<CosinePolynomials>& p, const MaskBand& band, Real w) {
  const Real u = std::cos(w);
  const Real loss = lossDb(p, u, 2 * u * u - 1);  // cos 2ω = 2cos²ω − 1
  return band.pass ? loss - band.limit : band.limit - loss;
}

// The grid of one band: its angles and their cosines, shared by every word
// length.
struct BandGrid {
  MaskBand band;
  std::vector<Real> w, u, v;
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
      g.w.push_back(w);
      g.u.push_back(std::cos(w));
      g.v.push_back(std::cos(2 * w));
    }
    grids.push_back(std::move(g));
  }
  return grids;
}

// Largest violation of the bands; stops early once it exceeds `enough`.
Real worstViolation(const std::vector<CosinePolynomials>& p, const std::vector<BandGrid>& grids,
                    Real enough) {
  Real worst = -std::numeric_limits<Real>::infinity();
  std::vector<Real> sampled;
  for (const BandGrid& g : grids) {
    const std::size_t n = g.w.size();
    sampled.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
      const Real loss = lossDb(p, g.u[j], g.v[j]);
      sampled[j] = g.band.pass ? loss - g.band.limit : g.band.limit - loss;
      worst = std::max(worst, sampled[j]);
      if (worst > enough) return worst;
    }
    // Polish every sampled local maximum of the violation (band ends
    // included) between its neighbours.
    for (std::size_t j = 0; j < n; ++j) {
      if (j > 0 && sampled[j - 1] > sampled[j]) continue;
      if (j + 1 < n && sampled[j + 1] > sampled[j]) continue;
      if (n < 2) continue;
      Real a = g.w[j > 0 ? j - 1 : j], b = g.w[j + 1 < n ? j + 1 : j];
      const Real gamma = (std::sqrt(5.0L) - 1) / 2;
      Real x1 = b - gamma * (b - a), x2 = a + gamma * (b - a);
      Real f1 = violationAt(p, g.band, x1), f2 = violationAt(p, g.band, x2);
      for (int step = 0; step < kRefineSteps; ++step) {
        if (f1 > f2) {
          b = x2, x2 = x1, f2 = f1, x1 = b - gamma * (b - a), f1 = violationAt(p, g.band, x1);
        } else {
          a = x1, x1 = x2, f1 = f2, x2 = a + gamma * (b - a), f2 = violationAt(p, g.band, x2);
        }
      }
      worst = std::max({worst, f1, f2});
      if (worst > enough) return worst;
    }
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
