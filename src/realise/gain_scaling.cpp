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

#include "realise/golden_section.hpp"
#include "realise/peak_scan.hpp"
#include "realise/realise.hpp"

namespace iir {
namespace {

// The high-pass whole-cascade search starts on [Ωp1, 1.5·Ωp1].
constexpr Real kHighPassSpan = 1.5L;

struct Candidate {
  int section;
  Real frequency;
};

class GainScaler {
 public:
  GainScaler(AnalogueFilter& filter, bool confirmPeaks)
      : filter_(filter), confirmPeaks_(confirmPeaks), last_(filter.lastSection) {}

  void run() {
    computeCandidates();
    sortCandidates();
    if (last_ == 0) candidates_[0].frequency = 1.0L;
    if (confirmPeaks_) {
      std::array<Real, 2 * kSectionSlots> sorted{};
      for (int p = 0; p < count(); ++p) sorted[p] = freq(p);
      scan_.prepare({sorted.data(), static_cast<std::size_t>(count())},
                    cascade(filter_.sections, last_));
    }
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
      if (confirmPeaks_ && k < last_) scan_.advance(applied_);
    }
  }

 private:
  // The partial cascade 0..current_ being scaled.
  Real F(Real omega) const {
    return squaredMagnitude(omega, false, cascade(filter_.response, current_));
  }
  int count() const { return 2 * last_; }

  // The squared magnitude of one section, as a function of w = Ω², is
  // (P0 + P1·w + P2·w²)/(Q0 + Q1·w + Q2·w²); its derivative vanishes where
  //   (Q1·P2 − P1·Q2)·w² + 2·(Q0·P2 − P0·Q2)·w + (P1·Q0 − P0·Q1) = 0.
  // The candidates are √|w| of the two roots.
  void computeCandidates() {
    for (int i = 0; i < last_; ++i) {
      const Sextet& r = filter_.response[i];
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

  // An exchange sort, kept as it is: candidates of equal frequency (two
  // sections with the same stationary point, or the zeros that mark "no
  // candidate") end in the order this sort leaves them, and that order
  // decides which candidate partialCascadeMaximum takes first for a section,
  // which one wins a tie of values, and so the bracket its golden-section
  // search refines. The refined maximum, and with it every scaled
  // coefficient, differs in the last bits for another tie order, so any other
  // sort would change the designs.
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
    const Real wp1 = filter_.prototype.prewarped[kFp1];
    Real lo = 0;
    Real hi = wp1;
    switch (filter_.prototype.spec.type) {
      case FilterType::HighPass:
        lo = wp1;
        hi = kHighPassSpan * wp1;
        break;
      case FilterType::BandPass:
        lo = wp1;
        hi = filter_.prototype.prewarped[kFp2];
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
    return multiplySection(r, filter_.response[k], u, u * u);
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

  // The golden-section search of F on [lo, hi] (F depends on Ω² only, so a
  // bracket extended below zero sees the mirror image: a maximum at Ω = 0
  // becomes an interior point). Leaves the abscissa of the result in argMax_.
  Real goldenMaximum(Real x0, Real lo, Real hi, bool extend = true) {
    const GoldenMaximum found = goldenSectionMaximum([this](Real omega) { return F(omega); }, x0,
                                                     lo, hi, extend, kInfiniteFrequency);
    argMax_ = found.at;
    return found.value;
  }

  // Checks the searched maximum g of the partial cascade 0..k (sections
  // 0..k−1 already scaled, section k not yet) against the scan; a peak found
  // clearly above g replaces it.
  Real confirmedMaximum(int k, Real g) {
    const Real searchedAt = std::fabs(argMax_);  // F is even in Ω
    return scan_.confirm(filter_.response[k], g, searchedAt, [this](Real at, Real lo, Real hi) {
      return goldenMaximum(at, lo, hi, false);
    });
  }

  // Divides section k's squared magnitude by g and its numerator by √g.
  // A maximum that is not a positive finite number (a section that is zero
  // everywhere, or unbounded) cannot be normalised; the section is left.
  void apply(int k, Real g) {
    applied_ = 1;
    if (!(g > 0) || !std::isfinite(g)) return;
    applied_ = g;
    Sextet& r = filter_.response[k];
    r[0] = r[0] / g;
    r[1] = r[1] / g;
    r[2] = r[2] / g;
    const Real root = std::sqrt(g);
    Sextet& s = filter_.sections[k];
    s[kNum0] = s[kNum0] / root;
    s[kNum1] = s[kNum1] / root;
    s[kNum2] = s[kNum2] / root;
  }

  AnalogueFilter& filter_;
  const bool confirmPeaks_;
  const int last_;
  std::array<Candidate, 2 * kSectionSlots> candidates_{};
  std::array<Real, 2 * kSectionSlots + 2> prefixOmega_{};
  std::array<Real, 2 * kSectionSlots + 2> prefix_{};
  PeakScan scan_;
  int current_ = 0;  // the last section of the partial cascade F evaluates
  Real applied_ = 1;
  Real argMax_ = 0;  // where the last maximum search found its value
};

}  // namespace

AnalogueFilter scaleGain(AnalogueFilter filter, bool confirmPeaks) {
  if (filter.lastSection < 0 || filter.lastSection >= kSectionSlots) return filter;
  GainScaler(filter, confirmPeaks).run();
  return filter;
}

}  // namespace iir
