// A sweep over specifications: every one that passes validation is designed
// to the end, refused or complete, and a complete design holds only finite
// numbers. Also the domain refusals of the validation itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "design/design_stages.hpp"
#include "design/validate.hpp"
#include "engine/design_filter.hpp"

namespace iir {
namespace {

// Returns false at the first NaN or infinity among the six values of a section, and true only when
// all six are finite.
bool finite(const Sextet& values) {
  for (Real v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Edges (Fa1, Fa2, Fp1, Fp2) for a type: narrow and wide transition bands,
// near 0 and near the 0.99 bound, and beyond it for Butterworth only.
std::vector<Edges> edgeGrid(FilterType type, Approximation approximation) {
  // Each entry holds a low-pass pass edge and stop edge. A high-pass reuses the same entries with
  // the roles swapped, so its stop edge lies below its pass edge.
  struct Pair {
    Real pass, stop;
  };
  std::vector<Pair> lowPass = {{0.2L, 0.21L},  {0.2L, 0.3L},       {0.05L, 0.9L},  {0.001L, 0.98L},
                               {0.9L, 0.985L}, {0.3L, 0.3000001L}, {1e-6L, 2e-6L}, {1e-6L, 0.98L}};
  // Only Butterworth gets a stop edge above 0.99. DomainRefusals shows Butterworth accepting Fa =
  // 0.995, so only this approximation is swept there.
  if (approximation == Approximation::Butterworth) lowPass.push_back({0.5L, 0.999999L});
  struct Quad {
    Real outer1, inner1, inner2, outer2;
  };
  // Every entry keeps outer1 < inner1 < inner2 < outer2. The set includes transitions of 1e-7,
  // such as 0.1 to 0.1000001, and bands hugging 0 and 0.98.
  std::vector<Quad> band = {{0.2L, 0.3L, 0.7L, 0.8L},     {0.29L, 0.3L, 0.31L, 0.32L},
                            {0.01L, 0.02L, 0.97L, 0.98L}, {0.45L, 0.47L, 0.49L, 0.5L},
                            {0.001L, 0.5L, 0.6L, 0.98L},  {0.1L, 0.1000001L, 0.2L, 0.2000001L},
                            {0.2L, 0.3L, 0.5L, 0.6L}};
  if (approximation == Approximation::Butterworth) band.push_back({0.5L, 0.6L, 0.7L, 0.999999L});
  std::vector<Edges> grid;
  switch (type) {
    case FilterType::LowPass:
      // Edges are ordered Fa1, Fa2, Fp1, Fp2. A low-pass or high-pass sets only Fa1 and Fp1 and
      // leaves the second pair at 0.
      for (const Pair& p : lowPass) grid.push_back({p.stop, 0, p.pass, 0});
      break;
    case FilterType::HighPass:
      for (const Pair& p : lowPass) grid.push_back({p.pass, 0, p.stop, 0});
      break;
    case FilterType::BandPass:  // stop, pass, pass, stop
      // The outer pair becomes the stop edges and the inner pair the pass band. For example, {0.2,
      // 0.3, 0.7, 0.8} yields {0.2, 0.8, 0.3, 0.7}, the same edges as the dialog defaults case
      // below.
      for (const Quad& q : band) grid.push_back({q.outer1, q.outer2, q.inner1, q.inner2});
      break;
    // Any type other than the three above takes this band-stop layout, with the inner pair as stop
    // edges.
    default:  // band-stop: pass, stop, stop, pass
      for (const Quad& q : band) grid.push_back({q.inner1, q.inner2, q.outer1, q.outer2});
      break;
  }
  return grid;
}

TEST(DesignSweep, EveryValidSpecificationEndsRefusedOrFinite) {
  // The ripples run from a nearly vanishing 1e-6 dB up to 3 dB.
  const Real apGrid[] = {1e-6L, 0.01L, 0.1L, 0.5L, 1.0L, 3.0L};
  int complete = 0, refused = 0, invalid = 0;
  const auto started = std::chrono::steady_clock::now();
  for (Approximation approximation :
       {Approximation::Butterworth, Approximation::Chebyshev, Approximation::Elliptic}) {
    for (FilterType type :
         {FilterType::LowPass, FilterType::HighPass, FilterType::BandPass, FilterType::BandStop}) {
      for (const Edges& edges : edgeGrid(type, approximation)) {
        for (Real ap : apGrid) {
          // The value ap + 1 gives each ripple a case with a small discrimination. The fixed
          // values reach up to 149 dB.
          for (Real aa : {ap + 1.0L, 20.0L, 45.0L, 80.0L, 120.0L, 149.0L}) {
            if (!(ap < aa)) continue;
            // std::snprintf truncates a name longer than the 159 characters the buffer allows.
            char name[160];
            std::snprintf(name, sizeof name,
                          "approximation %d type %d edges %Lg %Lg %Lg %Lg Ap %Lg Aa %Lg",
                          static_cast<int>(approximation), static_cast<int>(type), edges[0],
                          edges[1], edges[2], edges[3], ap, aa);
            SCOPED_TRACE(name);
            // Specifications that validation refuses are only counted. Only the rest must end
            // either refused for their order or complete.
            if (validateSpecification(approximation, type, edges, ap, aa) != SpecRefusal::kNone) {
              ++invalid;
              continue;
            }
            const auto record = designFilter(approximation, type, edges, ap, aa);
            // A refusal for order is an expected outcome, and it is marked by kRefusedOrder in
            // lastSection.
            if (record.refused()) {
              ++refused;
              EXPECT_EQ(record.lastSection, kRefusedOrder);
              continue;
            }
            ++complete;
            // lastSection is the index of the last used section, so it must lie in [0,
            // kSectionSlots) before it indexes the tables.
            ASSERT_GE(record.lastSection, 0);
            ASSERT_LT(record.lastSection, kSectionSlots);
            // The bound is inclusive because lastSection is an index, not a count. Both the
            // realised and the quantised tables are checked.
            for (int i = 0; i <= record.lastSection; ++i) {
              ASSERT_TRUE(finite(record.sections[i])) << "section " << i;
              ASSERT_TRUE(finite(record.quantised[i])) << "response " << i;
            }
            ASSERT_TRUE(std::isfinite(record.achievedAttenuation));
            EXPECT_EQ(record.wordLength, 63);  // realised and quantised
          }
        }
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("sweep: %d complete, %d refused for their order, %d outside the domain, %.2f s\n",
              complete, refused, invalid, seconds);
  // These lower bounds keep the sweep from passing vacuously, for example if validation or the
  // order refused nearly every specification.
  EXPECT_GT(complete, 300);
  EXPECT_GT(refused, 20);
}

TEST(DesignValidate, DomainRefusals) {
  using enum SpecRefusal;
  struct Case {
    const char* name;
    Approximation approximation;
    FilterType type;
    Edges edges;
    Real ap;
    Real aa;
    SpecRefusal expected;
  };
  const Approximation bw = Approximation::Butterworth, ch = Approximation::Chebyshev,
                      el = Approximation::Elliptic;
  // Validation is checked on its own here, with no design. In the "hidden edges" case, a low-pass
  // ignores Fa2 and Fp2, so the values -5 and 7 are accepted. The "one unit apart" and "D just
  // above 1" cases sit at the smallest representable margins, yet they stay in the domain.
  const Case cases[] = {
      {"dialog defaults", el, FilterType::BandPass, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45, kNone},
      {"hidden edges are ignored", ch, FilterType::LowPass, {0.3L, -5, 0.2L, 7}, 0.1L, 45, kNone},
      {"Ap = 0", bw, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 0, 45, kPassRippleNotPositive},
      {"Ap < 0", el, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, -1, 45, kPassRippleNotPositive},
      {"Fp = 0", ch, FilterType::LowPass, {0.3L, 0, 0, 0}, 0.1L, 45, kEdgeNotPositive},
      {"negative Fa1",
       el,
       FilterType::BandPass,
       {-0.1L, 0.8L, 0.3L, 0.7L},
       0.1L,
       45,
       kEdgeNotPositive},
      {"Butterworth Fa = 1", bw, FilterType::LowPass, {1, 0, 0.2L, 0}, 0.1L, 45, kEdgeAtNyquist},
      {"Butterworth Fa = 0.995", bw, FilterType::LowPass, {0.995L, 0, 0.2L, 0}, 0.1L, 45, kNone},
      {"Butterworth band-stop Fp2 = 3",
       bw,
       FilterType::BandStop,
       {0.3L, 0.5L, 0.2L, 3},
       0.1L,
       45,
       kEdgeAtNyquist},
      {"elliptic k = 1e-11",
       el,
       FilterType::LowPass,
       {0.9L, 0, 1.6e-12L, 0},
       0.1L,
       45,
       kSelectivityTooSmall},
      {"elliptic k = 1e-8 still works",
       el,
       FilterType::LowPass,
       {0.9L, 0, 1.6e-9L, 0},
       0.1L,
       45,
       kNone},
      // k just below 1 is in the domain: the order (alert 18) refuses it.
      {"edges one unit apart",
       bw,
       FilterType::LowPass,
       {0.2L + 0x1p-65L, 0, 0.2L, 0},
       0.1L,
       45,
       kNone},
      {"D just above 1: order 1",
       bw,
       FilterType::LowPass,
       {0.3L, 0, 0.2L, 0},
       3,
       3 + 0x1p-62L,
       kNone},
      {"10^(Ap/10) rounds to 1",
       ch,
       FilterType::LowPass,
       {0.3L, 0, 0.2L, 0},
       1e-25L,
       45,
       kOutsideArithmetic},
      // 10^(Ap/10) − 1 is one unit, 10^(Ap/20) − 1 is 0: the usual Λ is
      // infinite, beyond ln(1/q)/2, and the exact Λ takes its place.
      {"10^(Ap/20) rounds to 1", el, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 3e-19L, 45, kNone},
      {"the same for Chebyshev", ch, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 3e-19L, 45, kNone},
  };
  // Each case's name is streamed with its failure, so a mismatch shows which row of the table
  // broke.
  for (const Case& c : cases) {
    EXPECT_EQ(validateSpecification(c.approximation, c.type, c.edges, c.ap, c.aa), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace iir
