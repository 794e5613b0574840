// The confirming scan of gain scaling: samples of the partial cascades'
// squared magnitudes over the whole frequency axis, to catch a peak that the
// candidate search missed (the product of several sections can peak between
// the candidates of different sections).
#pragma once

#include <array>
#include <functional>
#include <span>

#include "design/filter_record.hpp"

namespace iir {

// Stands for Ω = ∞ (a high-pass or band-stop section's limit).
inline constexpr Real kInfiniteFrequency = 1e10L;

class PeakScan {
 public:
  // The samples: a uniform grid of the digital angle, every gap between
  // neighbouring candidate frequencies (sorted, 0 for none) and the
  // neighbourhood of every high-Q pole pair of the analogue sections.
  void prepare(std::span<const Real> sortedCandidates, std::span<const Sextet> sections);

  // Looks for a peak clearly above g, the searched maximum (found at
  // searchedAt) of the cascade of the sections scanned so far and `squared`
  // (a section's squared-magnitude polynomials in w = Ω²). refine(at, lo, hi)
  // measures the peak of a bracket exactly. Returns the better maximum.
  using Refine = std::function<Real(Real at, Real lo, Real hi)>;
  Real confirm(const Sextet& squared, Real g, Real searchedAt, const Refine& refine);

  // The section last confirmed has been divided by `applied`: it joins the
  // scanned product.
  void advance(Real applied);

 private:
  static constexpr int kUniformPoints = 128;
  static constexpr int kGapPoints = 9;
  static constexpr int kPolePoints = 11;
  static constexpr int kMaxPoints =
      kUniformPoints + (2 * kSectionSlots + 1) * kGapPoints + kSectionSlots * kPolePoints;

  Real parabolicPeak(int j) const;

  int points_ = 0;
  std::array<Real, kMaxPoints> omega_{};
  std::array<double, kMaxPoints> u_{};
  // cumulative_[j]: the squared magnitude at point j of the sections scaled
  // so far; pending_[j] the same with the section being checked.
  std::array<double, kMaxPoints> cumulative_{};
  std::array<double, kMaxPoints> pending_{};
};

}  // namespace iir
