// The phase, group-delay and pole-zero plots against independent
// computations (the whole transfer function multiplied out and evaluated
// directly, closed forms of single sections, the polynomials at the roots
// found).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "design/numeric.hpp"
#include "plots/cascade_polynomials.hpp"
#include "plots/group_delay_plot.hpp"
#include "plots/phase_plot.hpp"
#include "plots/pole_zero_plot.hpp"
#include "realise/realise.hpp"

namespace iir::plots {
namespace {

using Cx = std::complex<Real>;

struct Design {
  const char* name;
  Approximation approximation;
  std::uint8_t type;
  Edges edges;  // Fa1, Fa2, Fp1, Fp2
  Real ap;
  Real aa;
  int wordLength;
  bool zerosOnlyAtTheEnds;  // no zero of transmission inside (0, 1)
};

const Design kDesigns[] = {
    {"EllipticBandPass63", Approximation::Elliptic, kBandPass, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45,
     63, false},
    {"EllipticBandPass12", Approximation::Elliptic, kBandPass, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45,
     12, false},
    {"ChebyshevLowPass", Approximation::Chebyshev, kLowPass, {0.4L, 0, 0.3L, 0}, 1, 40, 63, true},
    // Odd order: the last section is first order.
    {"ButterworthHighPassOdd", Approximation::Butterworth, kHighPass, {0.3L, 0, 0.4L, 0}, 1, 30,
     63, true},
    // A short word moves the zeros at 1 apart, onto the circle near it.
    {"ButterworthHighPassOdd16", Approximation::Butterworth, kHighPass, {0.3L, 0, 0.4L, 0}, 1, 30,
     16, false},
};

std::unique_ptr<FilterRecord> designed(const Design& d) {
  auto record = designFilter(d.approximation, d.type, d.edges, d.ap, d.aa);
  quantise(*record, d.wordLength);
  return record;
}

// The section's numerator and denominator as the hardware realises them, in
// powers of z⁻¹: (a0, a1, a2)/(1, b1, b2), or (a1, a2)/(1, b2) for a
// first-order section (b0 = 0).
std::pair<std::vector<Real>, std::vector<Real>> hardwareSection(const Sextet& s) {
  if (s[kDen2] == 1) return {{s[kNum2], s[kNum1], s[kNum0]}, {1, s[kDen1], s[kDen0]}};
  return {{s[kNum1], s[kNum0]}, {1, s[kDen0]}};
}

std::vector<Real> multiply(const std::vector<Real>& a, const std::vector<Real>& b) {
  std::vector<Real> c(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// The whole cascade multiplied out into one numerator and one denominator.
struct TransferFunction {
  std::vector<Real> num{1};
  std::vector<Real> den{1};

  explicit TransferFunction(const FilterRecord& r) {
    for (int i = 0; i <= r.lastSection; ++i) {
      auto [n, d] = hardwareSection(r.response[static_cast<std::size_t>(i)]);
      num = multiply(num, n);
      den = multiply(den, d);
    }
  }

  static Cx horner(const std::vector<Real>& c, Cx zInv) {
    Cx v = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) v = v * zInv + *it;
    return v;
  }
  Cx at(Real w) const {
    const Cx zInv = std::polar<Real>(1, -w);
    return horner(num, zInv) / horner(den, zInv);
  }

  // Condition of the direct evaluation at w: Σ|c_k| over |Σ c_k·e^(−jkw)|
  // for numerator and denominator. Multiplied out, a root of high
  // multiplicity (the n-fold zero at −1 of a low-pass filter) is known only
  // to this many units in the last place near it.
  Real condition(Real w) const {
    auto one = [&](const std::vector<Real>& c) {
      Real sum = 0;
      for (Real k : c) sum += std::fabs(k);
      return sum / std::abs(horner(c, std::polar<Real>(1, -w)));
    };
    return one(num) + one(den);
  }
};

Real wrap(Real d) { return d - 2 * kPi * std::nearbyint(d / (2 * kPi)); }

constexpr int kVgaWidth = 479;

class EveryDesign : public ::testing::TestWithParam<Design> {};

TEST_P(EveryDesign, GroupDelayIsTheDerivativeOfTheWholeFiltersPhase) {
  auto record = designed(GetParam());
  const TransferFunction H(*record);
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  const FrequencyCurve delay =
      groupDelayCurve(cascadePolynomials(record->response, record->lastSection), grid);
  ASSERT_EQ(delay.value.size(), grid.size());

  Real peak = 0;
  for (std::size_t p = 0; p < grid.size(); ++p) peak = std::fmax(peak, std::abs(H.at(grid[p] * kPi)));
  int compared = 0;
  const Real h = 1e-7L;
  for (std::size_t p = 1; p + 1 < grid.size(); ++p) {
    const Real w = grid[p] * kPi;
    // Central difference of the phase; a zero of transmission within ±h
    // would put its π jump into the difference.
    if (std::abs(H.at(w)) < 1e-4L * peak) continue;
    const Real numeric = -wrap(std::arg(H.at(w + h)) - std::arg(H.at(w - h))) / (2 * h);
    ASSERT_FALSE(std::isnan(delay.value[p])) << "f = " << grid[p];
    EXPECT_NEAR(delay.value[p], numeric, 1e-6L * std::fmax(1, std::fabs(numeric)))
        << "f = " << grid[p];
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST_P(EveryDesign, PhaseIsTheWholeFiltersArgumentUnwrapped) {
  auto record = designed(GetParam());
  const TransferFunction H(*record);
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  const FrequencyCurve phase =
      phaseCurve(cascadePolynomials(record->response, record->lastSection), grid);
  ASSERT_EQ(phase.value.size(), grid.size());

  int defined = 0;
  bool first = true;
  Real unwrapped = 0, previous = 0, anchorTolerance = 0;
  for (std::size_t p = 0; p < grid.size(); ++p) {
    if (std::isnan(phase.value[p])) continue;
    ++defined;
    const Real direct = std::arg(H.at(grid[p] * kPi));
    // The principal value always agrees, as closely as the direct
    // evaluation itself is known.
    const Real tolerance = 1e-12L + 1e-17L * H.condition(grid[p] * kPi);
    EXPECT_NEAR(wrap(phase.value[p] - direct), 0, tolerance) << "f = " << grid[p];
    // Without zeros of transmission inside the band the phase is smooth, and
    // unwrapping the direct values point by point gives the same curve.
    if (first) {
      EXPECT_GT(phase.value[p], -kPi);
      EXPECT_LE(phase.value[p], kPi);
      unwrapped = phase.value[p];
    } else if (GetParam().zerosOnlyAtTheEnds) {
      EXPECT_LT(std::fabs(phase.value[p] - phase.value[p - 1]), kPi / 2) << "f = " << grid[p];
      // Near a multiple zero the direct value is noise; the direct curve is
      // then taken up again from ours once it can be trusted.
      unwrapped += wrap(direct - previous);
      if (tolerance > 1e-6L) {
        unwrapped = phase.value[p];
        anchorTolerance = tolerance;
      }
      EXPECT_NEAR(phase.value[p], unwrapped, tolerance + anchorTolerance) << "f = " << grid[p];
    }
    previous = direct;
    first = false;
  }
  EXPECT_GE(defined, static_cast<int>(grid.size()) - 2);  // only the ends may sit on a zero
}

TEST_P(EveryDesign, RootsAreRootsOfTheirSections) {
  auto record = designed(GetParam());
  for (const auto* table : {&record->response, &record->sections}) {
    const std::vector<CascadeRoot> roots =
        cascadeRoots(cascadePolynomials(*table, record->lastSection));
    std::vector<int> poles(static_cast<std::size_t>(record->lastSection) + 1, 0);
    for (const CascadeRoot& r : roots) {
      ASSERT_GE(r.section, 0);
      ASSERT_LE(r.section, record->lastSection);
      auto [n, d] = hardwareSection((*table)[static_cast<std::size_t>(r.section)]);
      const std::vector<Real>& c = r.kind == RootKind::Zero ? n : d;
      // c0 + c1·z⁻¹ + … = 0  ⇔  c0·z^m + c1·z^(m−1) + … = 0.
      const Cx z(r.z.re, r.z.im);
      Cx value = 0;
      Real size = 0;
      for (Real k : c) {
        value = value * z + k;
        size = size * std::abs(z) + std::fabs(k);
      }
      EXPECT_LE(std::abs(value), 1e-15L * size) << "section " << r.section;
      if (r.kind == RootKind::Pole) ++poles[static_cast<std::size_t>(r.section)];
    }
    for (int i = 0; i <= record->lastSection; ++i) {
      const bool firstOrder = (*table)[static_cast<std::size_t>(i)][kDen2] != 1;
      EXPECT_EQ(poles[static_cast<std::size_t>(i)], firstOrder ? 1 : 2) << "section " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, EveryDesign, ::testing::ValuesIn(kDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

// One section given by hand, as the response table holds it.
std::vector<SectionPolynomials> oneSection(Real a0, Real a1, Real a2, Real b0, Real b1, Real b2) {
  std::array<Sextet, kSectionSlots> table{};
  table[0] = {a2, a1, a0, b2, b1, b0};
  return cascadePolynomials(table, 0);
}

TEST(SingleSections, MatchTheirClosedForms) {
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  struct Case {
    const char* what;
    std::vector<SectionPolynomials> section;
    std::function<Real(Real)> phase;
    std::function<Real(Real)> delay;
  };
  // 1/(1 − a·z⁻¹) in the first-order form (b0 = 0, a0 = 0).
  const Real a = 0.5L;
  // A pole pair r·e^(±jθ): 1/(1 − 2r·cos θ·z⁻¹ + r²·z⁻²); each pole adds
  // (r·cos(w − θ) − r²)/(1 − 2r·cos(w − θ) + r²) to the delay.
  const Real r = 0.9L, theta = 1.0L;
  auto poleDelay = [](Real rr, Real wd) {
    return (rr * std::cos(wd) - rr * rr) / (1 - 2 * rr * std::cos(wd) + rr * rr);
  };
  auto polePhase = [](Real rr, Real wd) {
    return -std::atan2(rr * std::sin(wd), 1 - rr * std::cos(wd));
  };
  const Case cases[] = {
      {"two samples' delay", oneSection(0, 0, 1, 1, 0, 0), [](Real w) { return -2 * w; },
       [](Real) { return 2.0L; }},
      {"first-order pole", oneSection(0, 1, 0, 0, 1, -a), [&](Real w) { return polePhase(a, w); },
       [&](Real w) { return poleDelay(a, w); }},
      {"resonator", oneSection(1, 0, 0, 1, -2 * r * std::cos(theta), r * r),
       [&](Real w) { return polePhase(r, w - theta) + polePhase(r, w + theta); },
       [&](Real w) { return poleDelay(r, w - theta) + poleDelay(r, w + theta); }},
      // (1 + z⁻¹)/2 over 1: a zero on the unit circle at the Nyquist frequency,
      // linear phase, half a sample's delay, also at the zero itself.
      {"first-order zero at -1", oneSection(0, 0.5L, 0.5L, 0, 1, 0),
       [](Real w) { return -w / 2; }, [](Real) { return 0.5L; }},
  };
  for (const Case& c : cases) {
    const FrequencyCurve phase = phaseCurve(c.section, grid);
    const FrequencyCurve delay = groupDelayCurve(c.section, grid);
    for (std::size_t p = 0; p < grid.size(); ++p) {
      const Real w = grid[p] * kPi;
      EXPECT_NEAR(delay.value[p], c.delay(w), 1e-15L) << c.what << " f = " << grid[p];
      // The zero at −1 leaves the phase undefined on the last point only.
      if (std::isnan(phase.value[p]) && p + 1 == grid.size() && c.delay(w) == 0.5L) continue;
      EXPECT_NEAR(phase.value[p], c.phase(w), 1e-15L) << c.what << " f = " << grid[p];
    }
  }
}

TEST(PolynomialRoots, CoverEveryDegreeAndStayAccurate) {
  struct Case {
    Polynomial c;
    std::vector<Root> roots;
  };
  const Case cases[] = {
      {{1, -3, 2}, {{2, 0}, {1, 0}}},
      {{1, 0, 1}, {{0, 1}, {0, -1}}},
      {{1, 2, 1}, {{-1, 0}, {-1, 0}}},
      {{4, 0, 0}, {{0, 0}, {0, 0}}},
      {{0, 2, -1}, {{0.5L, 0}}},  // the other root lies at infinity
      {{0, 0, 3}, {}},
      {{0, 0, 0}, {}},
      // Far apart: the small root must not be the difference of two large terms.
      {{1, -1e8L, 1}, {{1e8L, 0}, {1e-8L, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<Root> roots = polynomialRoots(c.c);
    ASSERT_EQ(roots.size(), c.roots.size()) << c.c[0] << " " << c.c[1] << " " << c.c[2];
    for (std::size_t i = 0; i < roots.size(); ++i) {
      const Real scale = std::fmax(1e-300L, std::hypot(c.roots[i].re, c.roots[i].im));
      EXPECT_NEAR(roots[i].re, c.roots[i].re, 1e-15L * std::fmax(1, scale));
      EXPECT_NEAR(roots[i].im, c.roots[i].im, 1e-15L * std::fmax(1, scale));
      if (c.roots[i].re == 1e-8L) {
        EXPECT_NEAR(roots[i].re / 1e-8L, 1, 1e-15L);
      }
    }
  }
}

TEST(PoleZero, AShortWordMovesTheRootsAndALongOneDoesNot) {
  auto drift = [](int W) {
    auto record = designFilter(Approximation::Elliptic, kBandPass, Edges{0.2L, 0.8L, 0.3L, 0.7L},
                               0.1L, 45);
    quantise(*record, W);
    const auto q = cascadeRoots(cascadePolynomials(record->response, record->lastSection));
    const auto e = cascadeRoots(cascadePolynomials(record->sections, record->lastSection));
    EXPECT_EQ(q.size(), e.size());
    Real most = 0;
    for (std::size_t i = 0; i < q.size() && i < e.size(); ++i)
      most = std::fmax(most, std::hypot(q[i].z.re - e[i].z.re, q[i].z.im - e[i].z.im));
    return most;
  };
  EXPECT_LT(drift(63), 1e-9L);
  EXPECT_GT(drift(10), 1e-3L);
}

TEST(PoleZero, TheScaleKeepsTheCircleAndTheFarthestRoot) {
  const Real aspect = 479.0L / 359;
  auto at = [](Real re, Real im) { return CascadeRoot{RootKind::Pole, 0, {re, im}}; };
  EXPECT_EQ(poleZeroRadius({}, aspect), 1.25L);
  EXPECT_EQ(poleZeroRadius({at(0, 1.19L)}, aspect), 1.25L);
  EXPECT_EQ(poleZeroRadius({at(0, 1.3L)}, aspect), 1.5L);
  EXPECT_EQ(poleZeroRadius({at(-1.5L, 0)}, aspect), 1.25L);  // the real axis is the wider
  EXPECT_EQ(poleZeroRadius({at(1e12L, 0)}, aspect), 5);
}

}  // namespace
}  // namespace iir::plots
