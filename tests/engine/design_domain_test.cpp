// Where the design keeps the series method word for word, where it takes
// the accurate nome, and where it refuses: elliptic designs below the
// selectivity bound as the series method gives them, both sides of the
// bound, and the designs near the ends of the frequency axis that the
// extended arithmetic can no longer place.
//
// The mask is measured here independently of the engine's own check: each
// section is evaluated in binary128 arithmetic (113-bit significand), where
// the sum b0 + b1 + b2 of a pole pair next to z = 1 keeps its digits without
// any rearrangement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "design/design_stages.hpp"
#include "design/filter_record.hpp"
#include "design/validate.hpp"
#include "design_expect.hpp"
#include "elliptic_specified_fixtures.hpp"
#include "engine/design_filter.hpp"
#include "support/binary128_loss.hpp"

namespace iir {
namespace {

using testing::Quad;

constexpr auto kElliptic = Approximation::Elliptic;
constexpr Real kPi = std::numbers::pi_v<Real>;

// Loss of the digital cascade at f (fraction of the Nyquist frequency), dB.
Real lossDb(const FilterRecord& r, Real f) {
  const Quad gain = testing::squaredGain(r, f);
  return -10 * std::log10(static_cast<Real>(gain));
}

struct Losses {
  Real pass = -1e300L;  // worst pass-band loss
  Real least = 1e300L;  // least pass-band loss
  Real stop = 1e300L;   // least stop-band loss
};

// Samples every band uniformly and geometrically towards its edges (the
// ripples of a filter whose band edges lie near 0 crowd there).
Losses measure(const FilterRecord& r, FilterType type, const Edges& e) {
  Losses m;
  auto sample = [&](Real f) {
    if (!(f > 0 && f < 1)) return;
    const Real loss = lossDb(r, f);
    if (test::inPassBand(type, e, f)) {
      m.pass = std::max(m.pass, loss);
      m.least = std::min(m.least, loss);
    }
    if (test::inStopBand(type, e, f)) m.stop = std::min(m.stop, loss);
  };
  std::vector<Real> edges = {e[kFa1], e[kFp1]};
  if (isBand(type)) edges.insert(edges.end(), {e[kFa2], e[kFp2]});
  for (Real edge : edges) {
    for (int t = 0; t <= 600; ++t) {
      const Real r = std::pow(10.0L, -static_cast<Real>(t) / 50);  // 1 down to 1e-12
      sample(edge * (1 - r));
      sample(edge * (1 + r));
    }
  }
  for (int j = 1; j < 2000; ++j) sample(static_cast<Real>(j) / 2000);
  return m;
}

void expectWordsEqual(const FilterRecord& r, const test::SpecifiedDesign& d) {
  ASSERT_FALSE(r.refused());
  ASSERT_EQ(r.lastSection, d.lastSection);
  EXPECT_EQ(r.romExponent, d.romExponent);
  EXPECT_EQ(r.achievedAttenuation, d.achievedAttenuation);
  for (int i = 0; i <= d.lastSection; ++i) {
    SCOPED_TRACE(i);
    const auto at = static_cast<std::size_t>(i);
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(r.sections[at][j], d.sections[at][j]) << "slot " << j;
      EXPECT_EQ(r.quantised[at][j], d.quantised[at][j]) << "slot " << j;
    }
    for (int w = 0; w < kRomWords; ++w) EXPECT_EQ(r.rom[at][w], d.rom[at][w]) << "word " << w;
  }
}

// Ordinary elliptic designs of selectivity up to the bound come out of the
// series method word for word, the usual Λ included; with k from 0.69 to
// 0.99 they lie where the accurate nome would move their poles.
TEST(DesignDomain, EllipticDesignsBelowTheBoundAreTheSeriesMethodsWordForWord) {
  for (const test::SpecifiedDesign* d : {&test::kHighPassK069, &test::kHighPassK095,
                                         &test::kLowPassBelowBound, &test::kBandStopK098}) {
    SCOPED_TRACE(static_cast<double>(d->edges[kFa1]));
    const DesignScales scales =
        designPrototype({d->type, kElliptic, d->edges, d->ap, d->aa}).scales;
    EXPECT_LE(scales.k, kSeriesSelectivityLimit);
    const CheckedFilter checked = checkedFilter({d->type, kElliptic, d->edges, d->ap, d->aa});
    EXPECT_EQ(checked.refusal, SpecRefusal::kNone);
    ASSERT_TRUE(checked.record.has_value());
    expectWordsEqual(*checked.record, *d);
  }
  // a0 of section 0, as the series method gives it.
  EXPECT_DIGITS(test::kHighPassK069.sections[0][kNum2], "0.0999842057843678");
  EXPECT_DIGITS(test::kHighPassK095.sections[0][kNum2], "0.25839351298106");
}

// The four-term nome up to the bound, exp(−πK′/K) beyond it; a design just
// above it (k = 0.9901) has moved from what the series method gives and
// meets its mask.
TEST(DesignDomain, SelectivityBoundOnBothSides) {
  const auto series = [](Real k) {
    const Real q0 = ellipticFirstNome(k);
    return ((std::pow(q0, 5.0L) * 2 + q0) + std::pow(q0, 9.0L) * 15) + std::pow(q0, 13.0L) * 150;
  };
  const Real below = kSeriesSelectivityLimit;
  const Real above = std::nextafter(below, 2.0L);
  EXPECT_NEAR(ellipticNome(below) / series(below), 1, 1e-18L);
  const Real kc = std::sqrt((1 - above) * (1 + above));
  const Real exact = std::exp(-kPi * test::completeEllipticK(above) / test::completeEllipticK(kc));
  EXPECT_NEAR(ellipticNome(above) / exact, 1, 1e-17L);
  // The series is short of the nome there by about 1707·q0¹⁷ relative 1e-7.
  EXPECT_GT(std::fabs(series(above) / exact - 1), 1e-9L);

  const Edges edges{0.302569611373804L, 0, 0.3L, 0};
  const DesignScales scales =
      designPrototype({FilterType::LowPass, kElliptic, edges, 0.5L, 60}).scales;
  EXPECT_GT(scales.k, kSeriesSelectivityLimit);
  EXPECT_LT(scales.k, 0.9902L);
  const auto r = designFilter(kElliptic, FilterType::LowPass, edges, 0.5L, 60);
  ASSERT_FALSE(r.refused());
  // The series method's achieved attenuation here was 62.1185 dB
  // (0xf.8794dc8b5268dacp+2); the accurate nome places the zeros anew.
  EXPECT_NE(r.achievedAttenuation, 0xf.8794dc8b5268dacp+2L);
  const Losses m = measure(r, FilterType::LowPass, edges);
  EXPECT_LE(m.pass, 0.5L + 1e-6L);
  EXPECT_GE(m.stop, 60 - 1e-6L);
}

// Band edges far below the usual range: the digital poles crowd so close to
// z = 1 that b0 + b1 + b2 cancels into the last bits of the coefficients,
// and the cascade is no longer the designed filter. Such designs are refused
// as outside the domain (alert 17, exit 2); the same shapes a few decades
// higher are designed and meet their mask.
TEST(DesignDomain, BandEdgesNearZeroAreRefusedOrMeetTheirMask) {
  struct Case {
    Approximation approximation;
    FilterType type;
    Edges edges;
    Real ap, aa;
    Specification spec() const { return {type, approximation, edges, ap, aa}; }
  };
  const Approximation bw = Approximation::Butterworth, ch = Approximation::Chebyshev;
  const Case tooLow[] = {
      {kElliptic, FilterType::LowPass, {1e-9L, 0, 1e-10L, 0}, 1, 40},
      {ch, FilterType::LowPass, {1e-10L, 0, 1e-11L, 0}, 1, 40},
      {bw, FilterType::HighPass, {1.54e-10L, 0, 2.95e-10L, 0}, 8.86L, 62.8L},
      {bw, FilterType::BandStop, {1.2e-9L, 1.8e-9L, 1e-9L, 2e-9L}, 0.039L, 40},
      {kElliptic, FilterType::BandPass, {0.8e-10L, 2.5e-10L, 1e-10L, 2e-10L}, 1, 60},
  };
  for (const Case& c : tooLow) {
    SCOPED_TRACE(static_cast<double>(c.edges[kFa1]));
    const CheckedFilter checked = checkedFilter(c.spec());
    EXPECT_EQ(checked.refusal, SpecRefusal::kMaskMissed);
    ASSERT_TRUE(checked.record.has_value());
    const FilterRecord& r = *checked.record;
    EXPECT_EQ(r.refusal, Refusal::kMaskMissed);
    EXPECT_EQ(r.lastSection, kRefusedOrder);
    for (const Sextet& s : r.sections) {
      for (Real v : s) EXPECT_EQ(v, 0.0L);
    }
  }
  // Every approximation and type, its edges scaled down decade by decade to
  // 1e-7 of their shape: designed (or refused for its order), and then
  // within the mask and with the achieved attenuation it reports.
  const Case shapes[] = {
      {bw, FilterType::LowPass, {2, 0, 1, 0}, 1, 60},
      {ch, FilterType::LowPass, {1.2L, 0, 1, 0}, 0.1L, 40},
      {kElliptic, FilterType::LowPass, {1.2L, 0, 1, 0}, 1, 60},
      {kElliptic, FilterType::HighPass, {0.8L, 0, 1, 0}, 3, 100},
      {ch, FilterType::HighPass, {0.5L, 0, 1, 0}, 0.01L, 80},
      {bw, FilterType::BandPass, {0.5L, 5, 1, 2}, 1, 40},
      {kElliptic, FilterType::BandPass, {0.8L, 2.5L, 1, 2}, 0.1L, 40},
      {ch, FilterType::BandStop, {1.2L, 1.8L, 1, 2}, 1, 60},
      {kElliptic, FilterType::BandStop, {1.5L, 2, 1, 3}, 0.1L, 80},
  };
  int designed = 0;
  for (const Case& shape : shapes) {
    for (Real scale : {1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L}) {
      Case c = shape;
      for (Real& e : c.edges) e *= scale;
      SCOPED_TRACE(static_cast<double>(c.edges[kFa1]));
      const CheckedFilter checked = checkedFilter(c.spec());
      ASSERT_EQ(checked.refusal, SpecRefusal::kNone);
      ASSERT_TRUE(checked.record.has_value());
      const FilterRecord& r = *checked.record;
      if (r.refusal == Refusal::kOrder) continue;
      ASSERT_FALSE(r.refused());
      ++designed;
      const Losses m = measure(r, c.type, c.edges);
      EXPECT_GE(m.least, -0.01L);
      EXPECT_LE(m.pass, c.ap + 0.01L);
      EXPECT_GE(m.stop, c.aa - 0.01L);
      Real edgeLoss = lossDb(r, c.edges[kFa1]);
      if (isBand(c.type)) edgeLoss = std::min(edgeLoss, lossDb(r, c.edges[kFa2]));
      EXPECT_NEAR(r.achievedAttenuation, edgeLoss, 0.01L);
    }
  }
  EXPECT_GE(designed, 40);
}

// Ordinary specifications are always designed: edges from 1e-3 to 0.95,
// transitions from 1e-3 of their edge, every approximation and type, unless
// the order does not fit the section slots.
TEST(DesignDomain, OrdinarySpecificationsAreDesigned) {
  int designed = 0;
  for (Approximation a :
       {Approximation::Butterworth, Approximation::Chebyshev, Approximation::Elliptic}) {
    for (Real edge : {1e-3L, 0.01L, 0.3L, 0.9L}) {
      for (Real relative : {1e-3L, 0.05L, 0.5L}) {
        const Real t = edge * relative;
        const std::pair<FilterType, Edges> specs[] = {
            {FilterType::LowPass, {edge + t, 0, edge, 0}},
            {FilterType::HighPass, {edge, 0, edge + t, 0}},
            {FilterType::BandPass, {edge, edge + 4 * t, edge + t, edge + 3 * t}},
            {FilterType::BandStop, {edge + t, edge + 3 * t, edge, edge + 4 * t}},
        };
        for (const auto& [type, edges] : specs) {
          if (*std::max_element(edges.begin(), edges.end()) > 0.95L) continue;
          for (auto [ap, aa] : {std::pair<Real, Real>{0.1L, 40}, {1, 80}, {0.01L, 20}}) {
            SCOPED_TRACE(::testing::Message()
                         << static_cast<int>(a) << " type " << static_cast<int>(type) << " edge "
                         << static_cast<double>(edge) << " t " << static_cast<double>(relative)
                         << " ap " << static_cast<double>(ap));
            const CheckedFilter checked = checkedFilter({type, a, edges, ap, aa});
            EXPECT_EQ(checked.refusal, SpecRefusal::kNone) << refusalReason(checked.refusal);
            ASSERT_TRUE(checked.record.has_value());
            const FilterRecord& r = *checked.record;
            EXPECT_TRUE(!r.refused() || r.refusal == Refusal::kOrder);
            designed += r.refused() ? 0 : 1;
          }
        }
      }
    }
  }
  EXPECT_GT(designed, 250);
}

}  // namespace
}  // namespace iir
