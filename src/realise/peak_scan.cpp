// The confirming scan samples the digital angle θ uniformly over (0, π),
// i.e. Ω = 2·tan(θ/2): the whole analogue axis, densest where a digital
// filter's features are. Narrow features (a narrow pass band, high-Q poles)
// sit near the sections' stationary points, so every interval between two
// neighbouring candidates is sampled as well. A scanned value must exceed the
// searched maximum by a relative margin before it overrides the search; the
// golden-section search is far more accurate than that, so a correct search
// is never disturbed.
//
// The scan only has to tell a missed peak from a found one, far above the
// rounding of double precision, so it runs in double; every value it acts on
// is refined and measured in extended precision. The running product of the
// scaled sections is kept point by point, so the scan of all partial
// cascades costs one section evaluation per point and section.
#include "realise/peak_scan.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace iir {
namespace {

// Fractions of a gap between neighbouring candidates at which it is
// sampled, crowded towards both ends: a resonance close to a candidate can
// make a peak much narrower than the gap.
constexpr std::array<Real, 9> kGapFractions = {1 / 128.0L, 1 / 32.0L,  1 / 8.0L,
                                               1 / 4.0L,   1 / 2.0L,   3 / 4.0L,
                                               7 / 8.0L,   31 / 32.0L, 127 / 128.0L};
// A peak of a partial cascade also sits within a few bandwidths of a
// high-Q pole pair: den0 + den1·s + den2·s² resonates at Ω0 = √(den0/den2)
// with bandwidth den1/den2, and is sampled at these multiples of it.
constexpr std::array<Real, 11> kBandwidthOffsets = {-2,     -1,    -0.5L, -0.25L, -0.125L, 0,
                                                    0.125L, 0.25L, 0.5L,  1,      2};
constexpr Real kScanMargin = 1e-7L;
constexpr double kScanFloor = 1e-280;
// A scanned local maximum whose parabolic estimate comes within this
// relative distance of the searched maximum is refined by a golden-section
// search: a peak narrower than the scan spacing shows only as a lower sample.
constexpr Real kRefineTrigger = 3e-2L;

}  // namespace

void PeakScan::prepare(std::span<const Real> sortedCandidates, std::span<const Sextet> sections) {
  static_assert(kGapPoints == static_cast<int>(kGapFractions.size()));
  static_assert(kPolePoints == static_cast<int>(kBandwidthOffsets.size()));
  static const std::array<Real, kUniformPoints> uniform = [] {
    std::array<Real, kUniformPoints> g{};
    for (int j = 0; j < kUniformPoints; ++j) {
      const Real theta = std::numbers::pi_v<Real> * (j + 1) / (kUniformPoints + 1);
      g[j] = 2 * std::tan(theta / 2);
    }
    return g;
  }();

  // Gap and pole points, sorted, then merged with the uniform grid.
  std::array<Real, kMaxPoints> gaps;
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
  for (const Real next : sortedCandidates) {
    if (next <= previous) continue;
    sampleGap(previous, next);
    previous = next;
  }
  if (previous > 0 && previous < kInfiniteFrequency) sampleGap(previous, kInfiniteFrequency);
  for (const Sextet& c : sections) {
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
  std::merge(uniform.begin(), uniform.end(), gaps.begin(), gaps.begin() + n, omega_.begin());
  n += kUniformPoints;
  points_ = n;
  for (int j = 0; j < n; ++j) {
    u_[j] = static_cast<double>(omega_[j] * omega_[j]);
    cumulative_[j] = 1;
  }
}

Real PeakScan::confirm(const Sextet& r, Real g, Real searchedAt, const Refine& refine) {
  const int n = points_;
  // pending_[j] := cumulative_[j] × the section's squared magnitude at j.
  const double P0 = static_cast<double>(r[0]), P1 = static_cast<double>(r[1]),
               P2 = static_cast<double>(r[2]), Q0 = static_cast<double>(r[3]),
               Q1 = static_cast<double>(r[4]), Q2 = static_cast<double>(r[5]);
  for (int j = 0; j < n; ++j) {
    const double u = u_[j];
    const double v = u * u;
    const double y = cumulative_[j] * (((u * P1 + P0) + v * P2) / ((u * Q1 + Q0) + v * Q2));
    // Deep in a stop band the products would sink into subnormal
    // numbers, which are slow and far below any peak that matters.
    pending_[j] = y > kScanFloor ? y : 0;
  }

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
    if (searchedAt >= omega_[j - 1] && searchedAt <= omega_[j + 1]) continue;
    const Real estimate = std::max(y, parabolicPeak(j));
    if (!(estimate > g * (1 - kRefineTrigger))) continue;
    // A local maximum of the samples has its peak inside its bracket.
    const Real refined = refine(omega_[j], omega_[j - 1], omega_[j + 1]);
    best = std::max({best, y, refined});
  }
  return best > g * (1 + kScanMargin) ? best : g;
}

// Vertex value of the parabola through the scan points j − 1, j, j + 1
// (Newton's divided differences; the points need not be evenly spaced).
Real PeakScan::parabolicPeak(int j) const {
  const Real x0 = omega_[j - 1], x1 = omega_[j], x2 = omega_[j + 1];
  const Real y0 = pending_[j - 1], y1 = pending_[j], y2 = pending_[j + 1];  // widened
  const Real d1 = (y1 - y0) / (x1 - x0);
  const Real d2 = (y2 - y1) / (x2 - x1);
  const Real c = (d2 - d1) / (x2 - x0);
  if (!(c < 0)) return y1;
  const Real xv = std::clamp((x0 + x1 - d1 / c) / 2, x0, x2);
  return y0 + d1 * (xv - x0) + c * (xv - x0) * (xv - x1);
}

void PeakScan::advance(Real applied) {
  const double g = static_cast<double>(applied);
  for (int j = 0; j < points_; ++j) cumulative_[j] = pending_[j] / g;
}

}  // namespace iir
