// The design engine stage by stage: band-edge normalisation, the three
// prototypes, the order rule and the frequency transformation, against the
// reference figures of the design notes.
#include "design/design_stages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "design/numeric.hpp"
#include "design_expect.hpp"
#include "engine/design_filter.hpp"

namespace iir {
namespace {

// The inputs of one design. run reorders them into a Specification as type, approximation, edges,
// ap, aa. ap and aa are the pass-band and stop-band figures in dB: with 0.1 and 45 they give D =
// (10^4.5 − 1)/(10^0.01 − 1) ≈ 1.357566e6.
struct Spec {
  Approximation approximation;
  FilterType type;
  Edges edges;  // Fa1, Fa2, Fp1, Fp2
  Real ap;
  Real aa;
};

constexpr Approximation kButterworth = Approximation::Butterworth;
constexpr Approximation kChebyshev = Approximation::Chebyshev;
constexpr Approximation kElliptic = Approximation::Elliptic;

// Low-pass Fp = 0.2, Fa = 0.3 and the dialog's band-pass defaults.
constexpr Edges kLowPassEdges = {0.3L, 0.0L, 0.2L, 0.0L};
// Laid out as Fa1, Fa2, Fp1, Fp2: a pass band from 0.3 to 0.7 between stop edges at 0.2 and 0.8.
constexpr Edges kDefaultBandEdges = {0.2L, 0.8L, 0.3L, 0.7L};

// How far run goes. kPrototype stops after designPrototype. kTransform also applies
// transformPrototype. kComplete runs designFilter on the same specification as a separate call.
enum class Stage { kPrototype, kTransform, kComplete };

// What a run up to a stage leaves: the scales and edges of the band-edge
// normalisation, and the section table, L and S of the stage's own value
// (the prototype's, the transformed filter's with its response table, or
// the complete record's digital sections).
struct Staged {
  DesignScales scales;
  Edges prewarped{};
  Refusal refusal = Refusal::kNone;
  // −1 means the table holds no pair sections, only the odd one in slot 0.
  int lastPair = 0;
  int lastSection = 0;
  SectionTable sections{};
  // Filled only by a kTransform run that was not refused; otherwise it stays all zero.
  SectionTable analogue{};
  bool refused() const { return refusal != Refusal::kNone; }
};

// The prototype is designed at every stage, so scales and prewarped always come from it. At
// kComplete, lastPair also stays the prototype's, because designFilter's record supplies only
// refusal, lastSection and sections.
Staged run(const Spec& spec, Stage stage) {
  const Specification specification{spec.type, spec.approximation, spec.edges, spec.ap, spec.aa};
  const AnaloguePrototype p = designPrototype(specification);
  // Aggregate initialisation in the field order of Staged; analogue starts empty.
  Staged r{p.scales, p.prewarped, p.refusal, p.lastPair, p.lastSection, p.sections, {}};
  // A refused prototype is never transformed, so a refused kTransform run reports the prototype's
  // refusal and table.
  if (stage == Stage::kTransform && !p.refused()) {
    const AnalogueFilter f = transformPrototype(p);
    r.lastPair = f.lastPair;
    r.lastSection = f.lastSection;
    r.sections = f.sections;
    r.analogue = f.response;
  } else if (stage == Stage::kComplete) {
    const FilterRecord record = designFilter(specification);
    r.refusal = record.refusal;
    r.lastSection = record.lastSection;
    r.sections = record.sections;
  }
  return r;
}

Real at(const Staged& staged, int slot, SextetIndex index) { return staged.sections[slot][index]; }

TEST(DesignBandEdges, ReferenceFigures) {
  const Staged lowPass =
      run({kButterworth, FilterType::LowPass, kLowPassEdges, 0.1L, 45}, Stage::kPrototype);
  // The prewarped edge is 2·tan(πF/2): F = 0.2 gives 2·0.324920 = 0.649839, and F = 0.3 gives
  // 1.019051.
  EXPECT_DIGITS(lowPass.prewarped[kFp1], "0.649839");
  EXPECT_DIGITS(lowPass.prewarped[kFa1], "1.019051");
  // For a low-pass, k is the ratio of the prewarped pass edge to the stop edge: 0.649839/1.019051
  // = 0.637691.
  EXPECT_DIGITS(lowPass.scales.k, "0.637691");
  EXPECT_EQ(lowPass.scales.normalisedB, lowPass.prewarped[kFp1]);
  EXPECT_DIGITS(lowPass.scales.D, "1.357566e6");

  const Staged highPass =
      run({kButterworth, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 0.1L, 45}, Stage::kPrototype);
  // Swapping the edges to Fa = 0.2, Fp = 0.3 gives the same ratio, so the high-pass k is required
  // to be bit-identical. Its normalisedB becomes the prewarped pass edge at 0.3.
  EXPECT_EQ(highPass.scales.k, lowPass.scales.k);
  EXPECT_DIGITS(highPass.scales.normalisedB, "1.019051");

  // Stop-band edges symmetric in the prewarped scale: E = F.
  const Staged defaults =
      run({kElliptic, FilterType::BandPass, kDefaultBandEdges, 0.1L, 45}, Stage::kPrototype);
  // The pass width is 3.925222 − 1.019051 = 2.906171 and the stop width is 6.155367 − 0.649839 =
  // 5.505528. Their ratio is 0.527864. Both edge pairs multiply to 4, since tan(0.15π)·tan(0.35π)
  // = 1.
  EXPECT_DIGITS(defaults.scales.k, "0.527864");
  EXPECT_DIGITS(defaults.scales.normalisedB, "2.906170");
  EXPECT_NEAR(static_cast<double>(defaults.scales.C),
              static_cast<double>(defaults.prewarped[kFp1] * defaults.prewarped[kFp2]), 1e-15);

  // G > H: the upper edge decides, k = F, the larger of E ≈ 0.394514 and F.
  const Staged asymmetric =
      run({kElliptic, FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}, 0.1L, 45}, Stage::kPrototype);
  // Each stop edge Ω is measured as |Ω − C/Ω| with C = 2.038102. At the upper edge this is
  // |2.752764 − 0.740384| = 2.01238, and B = 0.980949 divided by it gives 0.487457.
  EXPECT_DIGITS(asymmetric.scales.k, "0.487457");
  // The same edges as a band-stop (pass 0.2/0.6 outside, stop 0.3/0.5 inside)
  // take the larger of 1/E and 1/F.
  const Staged bandStop =
      run({kElliptic, FilterType::BandStop, {0.3L, 0.5L, 0.2L, 0.6L}, 0.1L, 45}, Stage::kPrototype);
  // Only the range is checked here, not a reference figure.
  EXPECT_GT(bandStop.scales.k, 0.0L);
  EXPECT_LT(bandStop.scales.k, 1.0L);
}

// Fa2 and Fp2 are changed while Fa1 and Fp1 are kept. For low-pass and high-pass designs, the
// scales, prototype sections and response table must not change.
TEST(DesignBandEdges, UpperEdgesTakeNoPartInLowAndHighPass) {
  for (FilterType type : {FilterType::LowPass, FilterType::HighPass}) {
    const Edges plain = type == FilterType::LowPass ? kLowPassEdges : Edges{0.2L, 0, 0.3L, 0};
    Edges other = plain;
    other[kFa2] = 0.9L;
    other[kFp2] = 0.45L;
    const Staged a = run({kElliptic, type, plain, 0.1L, 45}, Stage::kTransform);
    const Staged b = run({kElliptic, type, other, 0.1L, 45}, Stage::kTransform);
    EXPECT_EQ(a.scales.k, b.scales.k);
    EXPECT_EQ(a.scales.B, b.scales.B);
    EXPECT_EQ(a.sections, b.sections);
    EXPECT_EQ(a.analogue, b.analogue);
    // Shows that the altered upper edge is still prewarped, so the sameness above arises after
    // prewarping and not from the edge being dropped earlier.
    EXPECT_NE(a.prewarped[kFa2], b.prewarped[kFa2]);
  }
}

// The order is the next integer strictly above n: 0.38 → 1, 2.0 → 3, 39.0 → 40. Low-pass and
// high-pass accept up to 40. Band-pass and band-stop accept up to 31, since an integral 31 would
// need 32. A result of 0 means refusal, as it does for NaN.
TEST(DesignOrder, OrderRule) {
  struct Case {
    Real n;
    FilterType type;
    int order;
  };
  const Case cases[] = {
      {39.0L, FilterType::LowPass, 40},        {39.0001L, FilterType::LowPass, 0},
      {2.0L, FilterType::HighPass, 3},         {0.38L, FilterType::LowPass, 1},
      {30.99L, FilterType::BandPass, 31},      {31.0L, FilterType::BandPass, 0},
      {31.0L, FilterType::LowPass, 32},        {38.5L, FilterType::BandStop, 0},
      {std::nanl(""), FilterType::LowPass, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseOrder(c.n, c.type), c.order) << "n = " << static_cast<double>(c.n);
  }
}

TEST(DesignButterworth, ReferencePrototypes) {
  const Staged sixteen =
      run({kButterworth, FilterType::LowPass, kLowPassEdges, 0.1L, 45}, Stage::kPrototype);
  // ln(1.357566e6)/(2·ln(1/0.637691)) = 14.1213/0.899804 ≈ 15.694, so N = 16.
  EXPECT_DIGITS(butterworthRealOrder(sixteen.scales.k, sixteen.scales.D), "15.6937");
  EXPECT_EQ(sixteen.lastSection, 7);  // N = 16: eight pair sections
  EXPECT_EQ(sixteen.lastPair, 7);
  EXPECT_DIGITS(sixteen.scales.normalisedB / sixteen.scales.B, "0.889152");  // g
  EXPECT_DIGITS(sixteen.scales.B, "0.730853");
  // The first pair's p coefficient is 2·cos(π/32), and each later pair's is smaller.
  EXPECT_DIGITS(at(sixteen, 0, kDen1), "1.990369");
  for (int i = 0; i < 7; ++i) EXPECT_GT(at(sixteen, i, kDen1), at(sixteen, i + 1, kDen1));

  const Staged eleven =
      run({kButterworth, FilterType::LowPass, kLowPassEdges, 3, 40}, Stage::kPrototype);
  EXPECT_DIGITS(butterworthRealOrder(eleven.scales.k, eleven.scales.D), "10.2411");
  EXPECT_EQ(eleven.lastSection, 5);
  // Five pairs fill slots 0–4 and the odd section follows in slot 5, so lastPair is lastSection −
  // 1.
  EXPECT_EQ(eleven.lastPair, 4);
  EXPECT_EQ(eleven.sections[5], (Sextet{1, 0, 0, 1, 1, 0}));

  // Order 1: only the odd section, nothing beyond slot 0.
  const Staged one =
      run({kButterworth, FilterType::LowPass, {0.6L, 0, 0.2L, 0}, 3, 6}, Stage::kPrototype);
  EXPECT_DIGITS(butterworthRealOrder(one.scales.k, one.scales.D), "0.380");
  EXPECT_EQ(one.lastSection, 0);
  EXPECT_EQ(one.lastPair, -1);
  EXPECT_EQ(one.sections[0], (Sextet{1, 0, 0, 1, 1, 0}));
  // Every slot past lastSection stays zero.
  for (int i = 1; i < kSectionSlots; ++i) EXPECT_EQ(one.sections[i], Sextet{}) << i;

  // Order 2: one pair p² + √2·p + 1.
  const Staged two =
      run({kButterworth, FilterType::LowPass, {0.4L, 0, 0.2L, 0}, 3, 10}, Stage::kPrototype);
  EXPECT_EQ(two.lastSection, 0);
  EXPECT_EQ(two.lastPair, 0);
  EXPECT_NEAR(static_cast<double>(at(two, 0, kDen1)), std::sqrt(2.0), 1e-18);

  // B is divided by g for low-pass and band-pass, multiplied for high-pass
  // and band-stop (the mirrored specification has the same order and g).
  const Staged high =
      run({kButterworth, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 0.1L, 45}, Stage::kPrototype);
  // g is the same for the mirrored high-pass, but it multiplies B instead of dividing it.
  EXPECT_NEAR(static_cast<double>(high.scales.B / high.scales.normalisedB),
              static_cast<double>(sixteen.scales.normalisedB / sixteen.scales.B), 1e-18);
}

TEST(DesignChebyshev, ReferencePrototypes) {
  const Staged eight =
      run({kChebyshev, FilterType::LowPass, kLowPassEdges, 0.1L, 45}, Stage::kPrototype);
  // A real order of 7.5939 rises to N = 8, which is four pair sections and no odd one.
  EXPECT_DIGITS(chebyshevRealOrder(eight.scales.k, eight.scales.D), "7.5939");
  EXPECT_EQ(eight.lastSection, 3);
  EXPECT_EQ(eight.lastPair, 3);
  EXPECT_DIGITS(at(eight, 0, kDen0), "1.069492");
  EXPECT_DIGITS(at(eight, 0, kDen1), "0.127960");
  EXPECT_DIGITS(at(eight, 3, kDen0), "0.145612");
  EXPECT_DIGITS(at(eight, 3, kDen1), "0.643300");
  EXPECT_EQ(at(eight, 3, kNum0), 1.0L);
  EXPECT_EQ(at(eight, 3, kDen2), 1.0L);

  const Staged six =
      run({kChebyshev, FilterType::LowPass, kLowPassEdges, 1, 40}, Stage::kPrototype);
  EXPECT_DIGITS(chebyshevRealOrder(six.scales.k, six.scales.D), "5.8507");
  EXPECT_EQ(six.lastSection, 2);
  EXPECT_DIGITS(at(six, 0, kDen0), "0.990732");
  EXPECT_DIGITS(at(six, 0, kDen1), "0.124362");

  // Odd orders end with the real pole −sinh v: for N = 1, v = arcsinh(1/ε).
  const Staged one =
      run({kChebyshev, FilterType::LowPass, {0.6L, 0, 0.2L, 0}, 3, 6}, Stage::kPrototype);
  EXPECT_EQ(one.lastSection, 0);
  EXPECT_EQ(one.lastPair, -1);
  const Real epsilon = std::sqrt(Power(10.0L, 0.1L * 3) - 1.0L);
  // Compared exactly, so the pole must match the numeric helpers' Sinh of ArcSinh to the last bit.
  EXPECT_EQ(at(one, 0, kDen0), Sinh(ArcSinh(1.0L / epsilon)));
  EXPECT_EQ(at(one, 0, kDen1), 1.0L);

  for (FilterType type : {FilterType::LowPass, FilterType::HighPass}) {
    const Edges edges = type == FilterType::LowPass ? kLowPassEdges : Edges{0.2L, 0, 0.3L, 0};
    const Staged r = run({kChebyshev, type, edges, 0.5L, 50}, Stage::kPrototype);
    // Chebyshev applies no scaling to B for these types: B stays the normalised band edge.
    EXPECT_EQ(r.scales.B, r.scales.normalisedB);
  }
  const Staged band = run({kChebyshev, FilterType::BandStop, {0.3L, 0.5L, 0.2L, 0.6L}, 0.5L, 50},
                          Stage::kPrototype);
  EXPECT_EQ(band.scales.B, band.scales.normalisedB);
}

TEST(DesignElliptic, ReferencePrototypes) {
  const Staged five =
      run({kElliptic, FilterType::LowPass, kLowPassEdges, 0.1L, 45}, Stage::kPrototype);
  const Staged& r = five;
  EXPECT_DIGITS(ellipticNome(five.scales.k), "0.0325770");
  EXPECT_DIGITS(ellipticRealOrder(five.scales.k, five.scales.D), "4.9337");
  // A real order of 4.9337 gives N = 5: pairs in slots 0 and 1, with the odd section in slot 2.
  EXPECT_EQ(r.lastSection, 2);
  EXPECT_EQ(r.lastPair, 1);
  // Num0 of a pair is the reciprocal of its zero frequency squared: 1/√3.862531 = 0.508820.
  EXPECT_DIGITS(1.0L / std::sqrt(at(r, 0, kNum0)), "0.508820");  // Ω_0
  EXPECT_DIGITS(at(r, 0, kNum0), "3.862531");
  EXPECT_DIGITS(at(r, 0, kDen0), "0.484775");
  EXPECT_DIGITS(at(r, 0, kDen1), "0.670949");
  EXPECT_DIGITS(1.0L / std::sqrt(at(r, 1, kNum0)), "0.768138");
  EXPECT_DIGITS(at(r, 1, kNum0), "1.694810");
  EXPECT_DIGITS(at(r, 1, kDen0), "0.736141");
  EXPECT_DIGITS(at(r, 1, kDen1), "0.190428");
  EXPECT_DIGITS(at(r, 2, kNum0), "0.0277055");
  EXPECT_DIGITS(at(r, 2, kDen0), "0.508227");  // σ0
  EXPECT_EQ(at(r, 2, kDen1), 1.0L);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(at(r, i, kNum2), 1.0L);
    EXPECT_EQ(at(r, i, kDen2), 1.0L);
  }
  // The odd numerator gives the cascade unit gain at p = 0.
  const Real dcGain = at(r, 0, kNum0) / at(r, 0, kDen0) * at(r, 1, kNum0) / at(r, 1, kDen0) *
                      at(r, 2, kNum0) / at(r, 2, kDen0);
  // 7.96766 · 2.30229 · 0.0545137 ≈ 1, from the three Num0/Den0 ratios above.
  EXPECT_NEAR(static_cast<double>(dcGain), 1.0, 1e-15);
  // W = sqrt((1 + kσ0²)(1 + σ0²/k))
  const Real s2 = at(r, 2, kDen0) * at(r, 2, kDen0);
  EXPECT_DIGITS(std::sqrt((s2 * five.scales.k + 1) * (s2 / five.scales.k + 1)), "1.279248");
  EXPECT_DIGITS(five.scales.normalisedB, "0.649839");
  EXPECT_DIGITS(five.scales.B, "0.813769");

  const Staged defaults =
      run({kElliptic, FilterType::BandPass, kDefaultBandEdges, 0.1L, 45}, Stage::kPrototype);
  EXPECT_DIGITS(ellipticRealOrder(defaults.scales.k, defaults.scales.D), "4.3405");
  EXPECT_EQ(defaults.lastSection, 2);
  EXPECT_DIGITS(at(defaults, 2, kDen0), "0.434685");
  // Here B differs from normalisedB (2.906170), unlike the Chebyshev cases.
  EXPECT_DIGITS(defaults.scales.B, "4.0");

  // A very wide transition band: q → 0 and the order falls to 1, whose only
  // section is (σ0)/(p + σ0).
  const Staged one =
      run({kElliptic, FilterType::LowPass, {0.9L, 0, 0.01L, 0}, 3, 6}, Stage::kPrototype);
  EXPECT_LT(ellipticNome(one.scales.k), 1e-4L);
  EXPECT_EQ(one.lastSection, 0);
  EXPECT_EQ(one.lastPair, -1);
  // Equal numerator and denominator constants give unit gain at p = 0.
  EXPECT_EQ(at(one, 0, kNum0), at(one, 0, kDen0));
  EXPECT_EQ(at(one, 0, kDen1), 1.0L);
  EXPECT_GT(at(one, 0, kDen0), 0.0L);
}

// Every refusal, whatever its cause, must leave lastSection at kRefusedOrder and the whole section
// table zeroed.
TEST(DesignDriver, RefusalLeavesNoSections) {
  struct Case {
    const char* name;
    Spec spec;
  };
  const Case cases[] = {
      {"Butterworth real order above 39",
       {kButterworth, FilterType::LowPass, {0.3L, 0.7L, 0.25L, 0.75L}, 0.1L, 60}},
      {"band-pass of 32 sections",
       {kButterworth, FilterType::BandPass, {0.25L, 0.75L, 0.3L, 0.7L}, 0.1L, 70}},
      {"band-stop of 32 sections",
       {kButterworth, FilterType::BandStop, {0.3L, 0.7L, 0.25L, 0.75L}, 0.1L, 70}},
      {"Chebyshev", {kChebyshev, FilterType::LowPass, {0.2001L, 0, 0.2L, 0}, 0.1L, 100}},
      {"elliptic", {kElliptic, FilterType::LowPass, {0.2000001L, 0, 0.2L, 0}, 0.1L, 140}},
  };
  for (const Case& c : cases) {
    const Staged r = run(c.spec, Stage::kComplete);
    EXPECT_TRUE(r.refused()) << c.name;
    EXPECT_EQ(r.lastSection, kRefusedOrder) << c.name;
    for (const Sextet& section : r.sections) EXPECT_EQ(section, Sextet{}) << c.name;
  }
}

TEST(DesignDriver, SectionCounts) {
  struct Case {
    const char* name;
    Spec spec;
    int S;
    int L;
  };
  // Order 7 (Butterworth, Fp 0.2, Fa 0.3, 3 dB, 25 dB) as a low-pass and a
  // high-pass; band designs of order 7 (the defaults' edges at 3 dB, 36 dB)
  // and 31, the largest that fits the section slots.
  const Case cases[] = {
      {"low-pass order 7", {kButterworth, FilterType::LowPass, kLowPassEdges, 3, 25}, 3, 2},
      {"high-pass order 7", {kButterworth, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 3, 25}, 3, 2},
      {"band-pass order 7", {kButterworth, FilterType::BandPass, kDefaultBandEdges, 3, 36}, 6, 5},
      {"band-stop order 7",
       {kButterworth, FilterType::BandStop, {0.3L, 0.7L, 0.2L, 0.8L}, 3, 36},
       6,
       5},
      {"band-pass order 31",
       {kButterworth, FilterType::BandPass, {0.25L, 0.75L, 0.3L, 0.7L}, 0.1L, 68},
       30,
       29},
      {"elliptic band-pass order 5",
       {kElliptic, FilterType::BandPass, kDefaultBandEdges, 0.1L, 45},
       4,
       3},
      {"elliptic low-pass order 1",
       {kElliptic, FilterType::LowPass, {0.9L, 0, 0.01L, 0}, 3, 6},
       0,
       -1},
  };
  for (const Case& c : cases) {
    const Staged r = run(c.spec, Stage::kTransform);
    EXPECT_FALSE(r.refused()) << c.name;
    EXPECT_EQ(r.lastSection, c.S) << c.name;
    EXPECT_EQ(r.lastPair, c.L) << c.name;
  }
  // The band transformation maps a prototype's S and L to 2·S and 2·L + 1. For N = 7, (3, 2)
  // becomes (6, 5). The same rule gives (2, 1) → (4, 3) for the elliptic band-pass and (15, 14) →
  // (30, 29) for order 31.
  for (int i : {0, 2, 3}) {
    const Staged prototype = run(cases[i].spec, Stage::kPrototype);
    EXPECT_EQ(prototype.lastSection, 3) << cases[i].name;  // N = 7
    EXPECT_EQ(prototype.lastPair, 2) << cases[i].name;
  }
  // Checks that the order-31 case sits just inside the band limit: its real order lies in [30,
  // 31), so the rule gives exactly 31.
  const Staged order31 = run(cases[4].spec, Stage::kPrototype);
  const Real n = butterworthRealOrder(order31.scales.k, order31.scales.D);
  EXPECT_GE(n, 30.0L);
  EXPECT_LT(n, 31.0L);
}

}  // namespace
}  // namespace iir
