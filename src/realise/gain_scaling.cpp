// Gain scaling: distribute the gain of the cascade over its sections so that
// the magnitude of every partial cascade 0..k peaks at 1 (for the whole
// cascade: over the pass band). It works in the analogue domain on the
// squared-magnitude polynomials in w = Ω²; the bilinear transformation maps
// the whole Ω axis onto the unit circle, so the maxima carry over unchanged.
//
// Each partial maximum is found from closed-form candidates (the stationary
// points of every single section) refined by a golden-section search around
// the best one, then confirmed by a scan of the whole frequency axis: the
// product of several sections can peak between the candidates of different
// sections, where the candidate search alone does not look.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "realise/realise.hpp"

namespace iir {
namespace {

// Golden-section brackets stop at this width relative to the reference
// frequency.
constexpr Real kRelativeTolerance = 1e-8L;
// Stands for Ω = ∞ (a high-pass or band-stop section's limit).
constexpr Real kInfiniteFrequency = 1e10L;
// The high-pass whole-cascade search starts on [Ωp1, 1.5·Ωp1].
constexpr Real kHighPassSpan = 1.5L;
// Safety net for the golden-section loops: a bracket narrower than the
// spacing of representable numbers around it can no longer shrink.
constexpr int kMaxGoldenSteps = 400;
// A response that keeps rising towards Ω = ∞ (a low-order high-pass) moves
// the bracket up by its own width per pass until the rise drowns in the
// rounding, which can take millions of passes. After this many passes the
// extension doubles each time, so the search reaches the flat top quickly.
constexpr int kLinearBracketPasses = 64;
constexpr int kMaxBracketPasses = 400;

// The confirming scan samples the digital angle θ uniformly over (0, π),
// i.e. Ω = 2·tan(θ/2): the whole analogue axis, densest where a digital
// filter's features are. Narrow features (a narrow pass band, high-Q poles)
// sit near the sections' stationary points, so every interval between two
// neighbouring candidates is sampled as well. A scanned value must exceed the
// searched maximum by a relative margin before it overrides the search; the
// golden-section search is far more accurate than that, so a correct search
// is never disturbed.
constexpr int kUniformScanPoints = 128;
// Fractions of a gap between neighbouring candidates at which it is
// sampled, crowded towards both ends: a resonance close to a candidate can
// make a peak much narrower than the gap.
constexpr std::array<Real, 9> kGapFractions = {1 / 128.0L, 1 / 32.0L,  1 / 8.0L,
                                               1 / 4.0L,   1 / 2.0L,   3 / 4.0L,
                                               7 / 8.0L,   31 / 32.0L, 127 / 128.0L};
constexpr int kPointsPerCandidateGap = static_cast<int>(kGapFractions.size());
// A peak of a partial cascade also sits within a few bandwidths of a
// high-Q pole pair: den0 + den1·s + den2·s² resonates at Ω0 = √(den0/den2)
// with bandwidth den1/den2, and is sampled at these multiples of it.
constexpr std::array<Real, 11> kBandwidthOffsets = {-2,     -1,    -0.5L, -0.25L, -0.125L, 0,
                                                    0.125L, 0.25L, 0.5L,  1,      2};
constexpr int kPointsPerPole = static_cast<int>(kBandwidthOffsets.size());
constexpr int kMaxScanPoints = kUniformScanPoints +
                               (2 * kSectionSlots + 1) * kPointsPerCandidateGap +
                               kSectionSlots * kPointsPerPole;
constexpr Real kScanMargin = 1e-7L;
constexpr double kScanFloor = 1e-280;
// A scanned local maximum whose parabolic estimate comes within this
// relative distance of the searched maximum is refined by a golden-section
// search: a peak narrower than the scan spacing shows only as a lower sample.
constexpr Real kRefineTrigger = 3e-2L;

struct Candidate {
  int section;
  Real frequency;
};

class GainScaler {
 public:
  GainScaler(FilterRecord& record, bool confirmPeaks)
      : record_(record),
        confirmPeaks_(confirmPeaks),
        last_(record.lastSection),
        gamma_((std::sqrt(5.0L) - 1) / 2),
        gamma2_(gamma_ * gamma_) {}

  void run() {
    computeCandidates();
    sortCandidates();
    if (last_ == 0) candidates_[0].frequency = 1.0L;
    if (confirmPeaks_) prepareScan();
    preparePrefixes();
    for (int k = 0; k <= last_; ++k) {
      current_ = k;
      Real g;
      if (k == last_) {
        g = wholeCascadeMaximum();
      } else {
        g = partialCascadeMaximum(k);
        if (confirmPeaks_) g = confirmedMaximum(k, g);
      }
      apply(k, g);
      if (k < last_) advancePrefixes(k);
      if (confirmPeaks_) advanceScan(k);
    }
  }

 private:
  // The partial cascade 0..current_ being scaled.
  Real F(Real omega) const {
    return squaredMagnitude(omega, false, cascade(record_.analogue, current_));
  }
  int count() const { return 2 * last_; }

  // The squared magnitude of one section, as a function of w = Ω², is
  // (P0 + P1·w + P2·w²)/(Q0 + Q1·w + Q2·w²); its derivative vanishes where
  //   (Q1·P2 − P1·Q2)·w² + 2·(Q0·P2 − P0·Q2)·w + (P1·Q0 − P0·Q1) = 0.
  // The candidates are √|w| of the two roots.
  void computeCandidates() {
    for (int i = 0; i < last_; ++i) {
      const Sextet& r = record_.analogue[i];
      const Real P0 = r[0], P1 = r[1], P2 = r[2], Q0 = r[3], Q1 = r[4], Q2 = r[5];
      const Real D = Q1 * P2 - P1 * Q2;
      Real a;
      Real b;
      if (D != 0) {
        const Real t1 = (Q0 * P2 - P0 * Q2) * 2 / D;
        const Real t2 = (P1 * Q0 - P0 * Q1) / D;
        // Complex roots mean no stationary point in w; their common real
        // part −t1/2 is still a reasonable place to look.
        const Real disc = t1 * t1 - t2 * 4;
        const Real c = disc > 0 ? std::sqrt(disc) : 0;
        a = std::sqrt(std::fabs((t1 + c) / 2));
        b = std::sqrt(std::fabs((t1 - c) / 2));
      } else {
        // Linear in w: the single stationary point of the denominator.
        a = Q2 != 0 ? std::sqrt(std::fabs(0.5L * Q1 / Q2)) : 0;
        b = 0;
      }
      // A non-finite candidate is no frequency; zero marks "not a candidate".
      candidates_[i] = {i, std::isfinite(a) ? a : 0};
      candidates_[last_ + i] = {i, std::isfinite(b) ? b : 0};
    }
  }

  void sortCandidates() {
    const int n = count();
    for (int i = 0; i < n; ++i) {
      for (int j = i; j < n; ++j) {
        if (candidates_[j].frequency < candidates_[i].frequency) {
          std::swap(candidates_[i], candidates_[j]);
        }
      }
    }
  }

  // Maximum of the whole cascade over the pass band. The reference x0, which
  // sets the tolerance, is the smallest non-zero candidate.
  Real wholeCascadeMaximum() {
    const Real wp1 = record_.prewarped[kFp1];
    Real lo = 0;
    Real hi = wp1;
    switch (record_.filterType) {
      case kHighPass:
        lo = wp1;
        hi = kHighPassSpan * wp1;
        break;
      case kBandPass:
        lo = wp1;
        hi = record_.prewarped[kFp2];
        break;
      default:  // low-pass and band-stop: [0, Ωp1]
        break;
    }
    Real x0 = 0;
    if (last_ == 0) {
      x0 = candidates_[0].frequency;
    } else {
      for (int p = 0; p < count(); ++p) {
        if (candidates_[p].frequency != 0) {
          x0 = candidates_[p].frequency;
          break;
        }
      }
    }
    // No non-zero candidate: measure the tolerance against the bracket.
    if (x0 == 0) x0 = hi > 0 ? hi : 1.0L;
    return goldenMaximum(x0, lo, hi);
  }

  // F of the partial cascade 0..k at a fixed frequency, from the product of
  // sections 0..k−1 kept for it. F multiplies section by section from 1, and
  // sections 0..k−1 do not change after their own step, so this is F's
  // value to the last bit at a fraction of the cost.
  Real prefixF(int k, int slot) const { return sectionStep(k, prefixOmega_[slot], prefix_[slot]); }

  // One step of F's product: r × |N_k|² / |D_k|² at Ω, exactly as F does it.
  Real sectionStep(int k, Real omega, Real r) const {
    const Real u = omega * omega;
    return multiplySection(r, record_.analogue[k], u, u * u);
  }

  // Prefix slots: one per candidate position, then Ω = 0 and Ω = ∞.
  int zeroSlot() const { return count(); }
  int infinitySlot() const { return count() + 1; }

  void preparePrefixes() {
    for (int p = 0; p < count(); ++p) prefixOmega_[p] = freq(p);
    prefixOmega_[zeroSlot()] = 0;
    prefixOmega_[infinitySlot()] = kInfiniteFrequency;
    for (int slot = 0; slot <= infinitySlot(); ++slot) prefix_[slot] = 1.0L;
  }

  // After section k has been scaled: extend every prefix by it.
  void advancePrefixes(int k) {
    for (int slot = 0; slot <= infinitySlot(); ++slot) {
      prefix_[slot] = sectionStep(k, prefixOmega_[slot], prefix_[slot]);
    }
  }

  // Maximum of the partial cascade 0..k from F(0), F(∞) and the candidates
  // of sections 0..k, refined around the best candidate.
  Real partialCascadeMaximum(int k) {
    Real best = prefixF(k, zeroSlot());
    argMax_ = 0;
    const Real atInfinity = prefixF(k, infinitySlot());
    if (atInfinity > best) {
      best = atInfinity;
      argMax_ = kInfiniteFrequency;
    }
    int bestPos = -1;
    const int n = count();
    for (int e = 0; e <= k; ++e) {
      int seen = 0;
      for (int p = 0; p < n && seen < 2; ++p) {
        if (candidates_[p].section != e) continue;
        ++seen;
        const Real f = candidates_[p].frequency;
        if (f == 0) continue;
        const Real v = prefixF(k, p);
        if (v > best) {
          best = v;
          argMax_ = f;
          bestPos = p;
        }
      }
    }
    if (k == 0 || bestPos < 0) return best;
    const int p = bestPos;
    const Real lo = p == 0 ? 0 : (freq(p) + freq(p - 1)) / 2;
    const Real hi = p == n - 1 ? freq(p) : (freq(p + 1) + freq(p)) / 2;
    return goldenMaximum(freq(p), lo, hi);
  }

  Real freq(int p) const { return candidates_[p].frequency; }

  // Golden-section search for the maximum of F on [lo, hi]. When the
  // maximum runs into an end of the bracket, the bracket is extended beyond
  // that end by its own width and searched again. F depends on Ω² only, so a
  // bracket reaching below zero sees the mirror image: a maximum at Ω = 0
  // becomes an interior point.
  // Also leaves the abscissa of the result in argMax_. With extend = false
  // a single pass refines within [lo, hi] only.
  Real goldenMaximum(Real x0, Real lo, Real hi, bool extend = true) {
    const Real tol = x0 * kRelativeTolerance;
    Real A = lo;
    Real B = hi;
    Real f2 = 0;
    Real x2Final = lo;
    for (int pass = 0; pass < (extend ? kMaxBracketPasses : 1); ++pass) {
      Real a = A;
      Real b = B;
      Real x1 = (b - a) * gamma_ + a;
      Real f1 = F(x1);
      Real x2 = x1;
      int step = 0;
      do {
        if (x1 != a) {
          x2 = x1;
          f2 = f1;
          x1 = (b - a) * gamma2_ + a;
          f1 = F(x1);
        } else {
          x1 = x2;
          f1 = f2;
          x2 = (b - a) * gamma_ + a;
          f2 = F(x2);
        }
        if (f2 > f1) {
          a = x1;
        } else {
          b = x2;
        }
      } while (!(b - a < tol) && ++step < kMaxGoldenSteps);
      x2Final = x2;
      const Real growth = pass < kLinearBracketPasses
                              ? 1
                              : std::ldexp(1.0L, std::min(pass - kLinearBracketPasses + 1, 64));
      if (a == A) {
        const Real newA = a - (B - a) * growth;
        B = b;
        A = newA;
      } else if (b == B) {
        const Real newB = b + (b - A) * growth;
        A = a;
        B = newB;
      } else {
        break;
      }
      // Beyond the frequency that stands for ∞ there is nothing left to
      // find (a response that is flat everywhere would extend forever).
      if (A < -kInfiniteFrequency || B > kInfiniteFrequency) break;
    }
    argMax_ = x2Final;
    return f2;
  }

  // --- Confirming scan ---------------------------------------------------
  // cumulative_[j] is the squared magnitude of the sections scaled so far at
  // the scan point j, kept up to date section by section so that the scan
  // of all partial cascades costs one section evaluation per point and step.
  // The scan only has to tell a missed peak from a found one, far above the
  // rounding of double precision, so it runs in double; every value it
  // acts on is refined and measured by F in extended precision.

  static const std::array<Real, kUniformScanPoints>& uniformGrid() {
    static const std::array<Real, kUniformScanPoints> grid = [] {
      std::array<Real, kUniformScanPoints> g{};
      for (int j = 0; j < kUniformScanPoints; ++j) {
        const Real theta = std::numbers::pi_v<Real> * (j + 1) / (kUniformScanPoints + 1);
        g[j] = 2 * std::tan(theta / 2);
      }
      return g;
    }();
    return grid;
  }

  void prepareScan() {
    // Gap and pole points, sorted, then merged with the uniform grid.
    std::array<Real, kMaxScanPoints> gaps;
    int n = 0;
    // A wide gap (an octave or more) is sampled on a logarithmic scale:
    // the responses change with log Ω far from their features. The last gap
    // runs from the highest candidate to the frequency that stands for ∞.
    const auto sampleGap = [&](Real from, Real to) {
      if (from > 0 && to > 2 * from) {
        // Sample positions need no extended precision.
        const double logRatio = std::log(static_cast<double>(to / from));
        for (const Real t : kGapFractions) {
          gaps[n++] = from * static_cast<Real>(std::exp(logRatio * static_cast<double>(t)));
        }
      } else {
        for (const Real t : kGapFractions) gaps[n++] = from + (to - from) * t;
      }
    };
    Real previous = 0;  // candidates are sorted; the first gap starts at Ω = 0
    for (int p = 0; p < count(); ++p) {
      const Real next = freq(p);
      if (next <= previous) continue;
      sampleGap(previous, next);
      previous = next;
    }
    if (previous > 0 && previous < kInfiniteFrequency) sampleGap(previous, kInfiniteFrequency);
    for (int i = 0; i <= last_; ++i) {
      const Sextet& c = record_.sections[i];
      if (c[kDen2] == 0) continue;
      const Real centre2 = c[kDen0] / c[kDen2];
      if (!(centre2 > 0) || !std::isfinite(centre2)) continue;
      const Real centre = std::sqrt(centre2);
      const Real bandwidth = std::fabs(c[kDen1] / c[kDen2]);
      for (const Real f : kBandwidthOffsets) {
        const Real omega = centre + bandwidth * f;
        if (omega > 0 && std::isfinite(omega)) gaps[n++] = omega;
      }
    }
    std::sort(gaps.begin(), gaps.begin() + n);
    const auto& uniform = uniformGrid();
    std::merge(uniform.begin(), uniform.end(), gaps.begin(), gaps.begin() + n, scanOmega_.begin());
    n += kUniformScanPoints;
    scanPoints_ = n;
    for (int j = 0; j < n; ++j) {
      scanU_[j] = static_cast<double>(scanOmega_[j] * scanOmega_[j]);
      cumulative_[j] = 1;
    }
  }

  // pending_[j] := cumulative_[j] × squared magnitude of section k at j.
  void scanSection(int k) {
    const Sextet& r = record_.analogue[k];
    const double P0 = static_cast<double>(r[0]), P1 = static_cast<double>(r[1]),
                 P2 = static_cast<double>(r[2]), Q0 = static_cast<double>(r[3]),
                 Q1 = static_cast<double>(r[4]), Q2 = static_cast<double>(r[5]);
    for (int j = 0; j < scanPoints_; ++j) {
      const double u = scanU_[j];
      const double v = u * u;
      const double y = cumulative_[j] * (((u * P1 + P0) + v * P2) / ((u * Q1 + Q0) + v * Q2));
      // Deep in a stop band the products would sink into subnormal
      // numbers, which are slow and far below any peak that matters.
      pending_[j] = y > kScanFloor ? y : 0;
    }
  }

  // Checks the searched maximum g of the partial cascade 0..k (sections
  // 0..k−1 already scaled, section k not yet) against the scan. Every local
  // maximum of the scan whose parabolic estimate comes near g is refined; a
  // peak found clearly above g replaces it.
  Real confirmedMaximum(int k, Real g) {
    const int n = scanPoints_;
    const Real searchedAt = std::fabs(argMax_);  // F is even in Ω
    scanSection(k);

    Real best = g;
    for (int j = 0; j < n; ++j) {
      const Real y = pending_[j];
      if (!std::isfinite(y)) continue;
      if (j == 0 || j + 1 == n) {
        // The ends of the scan lie next to Ω = 0 and Ω = ∞, which the
        // search has evaluated; a sample there is taken as it stands.
        best = std::max(best, y);
        continue;
      }
      // A plateau (equal samples where the response is flat to the
      // precision) counts once, at its left end.
      if (!(y > pending_[j - 1] && y >= pending_[j + 1])) continue;
      // The search has already refined the peak in this bracket.
      if (searchedAt >= scanOmega_[j - 1] && searchedAt <= scanOmega_[j + 1]) continue;
      const Real estimate = std::max(y, parabolicPeak(j));
      if (!(estimate > g * (1 - kRefineTrigger))) continue;
      // A local maximum of the samples has its peak inside its bracket.
      const Real refined =
          goldenMaximum(scanOmega_[j], scanOmega_[j - 1], scanOmega_[j + 1], false);
      best = std::max({best, y, refined});
    }
    return best > g * (1 + kScanMargin) ? best : g;
  }

  // Vertex value of the parabola through the scan points j − 1, j, j + 1
  // (Newton's divided differences; the points need not be evenly spaced).
  Real parabolicPeak(int j) const {
    const Real x0 = scanOmega_[j - 1], x1 = scanOmega_[j], x2 = scanOmega_[j + 1];
    const Real y0 = pending_[j - 1], y1 = pending_[j], y2 = pending_[j + 1];  // widened
    const Real d1 = (y1 - y0) / (x1 - x0);
    const Real d2 = (y2 - y1) / (x2 - x1);
    const Real c = (d2 - d1) / (x2 - x0);
    if (!(c < 0)) return y1;
    const Real xv = std::clamp((x0 + x1 - d1 / c) / 2, x0, x2);
    return y0 + d1 * (xv - x0) + c * (xv - x0) * (xv - x1);
  }

  void advanceScan(int k) {
    if (k >= last_) return;
    const double g = static_cast<double>(applied_);
    for (int j = 0; j < scanPoints_; ++j) cumulative_[j] = pending_[j] / g;
  }

  // Divides section k's squared magnitude by g and its numerator by √g.
  // A maximum that is not a positive finite number (a section that is zero
  // everywhere, or unbounded) cannot be normalised; the section is left.
  void apply(int k, Real g) {
    applied_ = 1;
    if (!(g > 0) || !std::isfinite(g)) return;
    applied_ = g;
    Sextet& r = record_.analogue[k];
    r[0] = r[0] / g;
    r[1] = r[1] / g;
    r[2] = r[2] / g;
    const Real root = std::sqrt(g);
    Sextet& s = record_.sections[k];
    s[kNum0] = s[kNum0] / root;
    s[kNum1] = s[kNum1] / root;
    s[kNum2] = s[kNum2] / root;
  }

  FilterRecord& record_;
  const bool confirmPeaks_;
  const int last_;
  const Real gamma_;
  const Real gamma2_;
  std::array<Candidate, 2 * kSectionSlots> candidates_{};
  std::array<Real, 2 * kSectionSlots + 2> prefixOmega_{};
  std::array<Real, 2 * kSectionSlots + 2> prefix_{};
  int scanPoints_ = 0;
  std::array<Real, kMaxScanPoints> scanOmega_{};
  std::array<double, kMaxScanPoints> scanU_{};
  std::array<double, kMaxScanPoints> cumulative_{};
  std::array<double, kMaxScanPoints> pending_{};
  int current_ = 0;  // the last section of the partial cascade F evaluates
  Real applied_ = 1;
  Real argMax_ = 0;  // where the last maximum search found its value
};

}  // namespace

void scaleGain(FilterRecord& record, bool confirmPeaks) {
  if (record.lastSection < 0 || record.lastSection >= kSectionSlots) return;
  GainScaler(record, confirmPeaks).run();
}

void scaleGain(FilterRecord& record) { scaleGain(record, true); }

}  // namespace iir
