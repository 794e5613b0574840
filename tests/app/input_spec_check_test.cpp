/*
 * Tests the dialog's specification check. settingsOf copies a table row into a settings record,
 * specValues turns its texts into numbers, and valuesAgree judges order and bounds. specification
 * and designable then add the refusals the design engine would make. The approximation and type
 * codes are the numbers the record stores, so out-of-range codes can be tested directly.
 */
#include <gtest/gtest.h>

#include "input/spec_check.hpp"
#include "session/settings.hpp"

namespace iir {
namespace {

// One row: edges and levels as typed texts, with agree being the expected valuesAgree result.
struct CheckCase {
  const char* name;
  std::uint16_t approximation;
  std::uint16_t filterType;
  const char *fa1, *fp1, *fa2, *fp2, *ap, *aa;
  bool agree;
};

// Only the listed fields are copied; the rest keep SpecSettingsRecord's defaults.
SpecSettingsRecord settingsOf(const CheckCase& c) {
  SpecSettingsRecord s;
  s.approximation = c.approximation;
  s.filterType = c.filterType;
  s.fa1 = c.fa1;
  s.fp1 = c.fp1;
  s.fa2 = c.fa2;
  s.fp2 = c.fp2;
  s.ap = c.ap;
  s.aa = c.aa;
  return s;
}

TEST(SpecCheck, OrderAndBounds) {
  enum : std::uint16_t { Butter = 0, Cheby = 1, Ellip = 2 };
  enum : std::uint16_t { Low = 0, High = 1, BandPass = 2, BandStop = 3 };
  // Aa must stay below 150 (149.9 passes, 150 fails), and Ap must be below Aa. A low-pass needs Fp
  // below Fa and ignores the band texts, even "junk". The upper limit on Fa depends on the
  // approximation: Butterworth takes 0.995 and even 5, Chebyshev refuses 0.995, and elliptic
  // refuses 0.99 but takes 0.98.
  const CheckCase cases[] = {
      {"defaults", Ellip, BandPass, "0.2", "0.3", "0.8", "0.7", "0.1", "45", true},
      {"Aa at 150", Ellip, BandPass, "0.2", "0.3", "0.8", "0.7", "0.1", "150", false},
      {"Aa 149.9", Ellip, BandPass, "0.2", "0.3", "0.8", "0.7", "0.1", "149.9", true},
      {"Ap equal to Aa", Cheby, Low, "0.3", "0.2", "0", "0", "3", "3", false},
      {"low-pass Fp = Fa", Ellip, Low, "0.3", "0.3", "0.8", "0.7", "0.1", "45", false},
      {"low-pass", Cheby, Low, "0.3", "0.2", "junk", "", "0.1", "45", true},
      {"low-pass inverted", Cheby, Low, "0.2", "0.3", "0.8", "0.7", "0.1", "45", false},
      {"Butterworth Fa 0.995", Butter, Low, "0.995", "0.2", "0", "0", "0.1", "45", true},
      {"Butterworth Fa 5", Butter, Low, "5", "0.2", "0", "0", "0.1", "45", true},
      {"Chebyshev Fa 0.995", Cheby, Low, "0.995", "0.2", "0", "0", "0.1", "45", false},
      {"elliptic Fa 0.99", Ellip, Low, "0.99", "0.2", "0", "0", "0.1", "45", false},
      {"elliptic Fa 0.98", Ellip, Low, "0.98", "0.2", "0", "0", "0.1", "45", true},
      {"high-pass", Butter, High, "0.2", "0.3", "0", "0", "0.1", "45", true},
      {"high-pass Fp 0.99", Cheby, High, "0.2", "0.99", "0", "0", "0.1", "45", false},
      {"high-pass inverted", Butter, High, "0.3", "0.2", "0", "0", "0.1", "45", false},
      {"band-pass Fp2 = Fa2", Ellip, BandPass, "0.2", "0.3", "0.7", "0.7", "0.1", "45", false},
      {"band-pass Fa2 0.99", Cheby, BandPass, "0.2", "0.3", "0.99", "0.7", "0.1", "45", false},
      {"band-stop", Cheby, BandStop, "0.3", "0.2", "0.7", "0.8", "0.5", "40", true},
      {"band-stop as band-pass", Cheby, BandStop, "0.2", "0.3", "0.8", "0.7", "0.1", "45", false},
      {"band-stop Fp2 0.99", Ellip, BandStop, "0.3", "0.2", "0.7", "0.99", "0.1", "45", false},
      {"unknown type", Ellip, 4, "0.2", "0.3", "0.8", "0.7", "0.1", "45", false},
      {"unknown approximation", 3, Low, "0.3", "0.2", "0", "0", "0.1", "45", false},
      // No lower bounds: these pass the dialog's check (the engine refuses them).
      {"Ap 0", Cheby, Low, "0.3", "0.2", "0", "0", "0", "45", true},
      {"negative edge", Cheby, Low, "0.3", "-0.2", "0", "0", "0.1", "45", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valuesAgree(specValues(settingsOf(c))), c.agree);
  }
}

TEST(SpecCheck, TextsConvertInEdgeOrder) {
  SpecSettingsRecord s;  // defaults: Fa1 0.2, Fp1 0.3, Fa2 0.8, Fp2 0.7
  s.aa = "4 5";          // does not read: converts to 0
  // Each text is converted on its own, so one unreadable text leaves the others unchanged.
  const SpecValues v = specValues(s);
  EXPECT_EQ(v.edges[kFa1], 0.2L);
  EXPECT_EQ(v.edges[kFa2], 0.8L);
  EXPECT_EQ(v.edges[kFp1], 0.3L);
  EXPECT_EQ(v.edges[kFp2], 0.7L);
  EXPECT_EQ(v.ap, 0.1L);
  EXPECT_EQ(v.aa, 0.0L);
  EXPECT_FALSE(valuesAgree(v));  // Ap 0.1 < Aa 0 fails
}

TEST(SpecCheck, DesignableAddsTheEnginesRefusals) {
  struct Case {
    const char* name;
    CheckCase spec;
    bool designable;
  };
  // Cases with agree true but designable false are engine refusals: Ap 0 or negative, an edge at
  // 0, a negative band edge, a Butterworth edge at 1. A low-pass ignores its hidden negative band
  // edges.
  const Case cases[] = {
      {"defaults", {"", 2, 2, "0.2", "0.3", "0.8", "0.7", "0.1", "45", true}, true},
      {"contradiction", {"", 2, 0, "0.3", "0.3", "0", "0", "0.1", "45", false}, false},
      {"Ap 0", {"", 1, 0, "0.3", "0.2", "0", "0", "0", "45", true}, false},
      {"Ap negative", {"", 0, 2, "0.2", "0.3", "0.8", "0.7", "-1", "45", true}, false},
      {"edge 0", {"", 1, 0, "0.3", "0", "0", "0", "0.1", "45", true}, false},
      {"negative band edge", {"", 2, 2, "-0.2", "0.3", "0.8", "0.7", "0.1", "45", true}, false},
      {"Butterworth edge 1", {"", 0, 0, "1", "0.2", "0", "0", "0.1", "45", true}, false},
      {"Butterworth edge 0.995", {"", 0, 0, "0.995", "0.2", "0", "0", "0.1", "45", true}, true},
      // k ≈ 1e-13: 1 − k² rounds to 1 and the elliptic nome vanishes.
      {"tiny elliptic selectivity",
       {"", 2, 0, "0.98", "1e-12", "0", "0", "0.1", "45", true},
       false},
      // Chebyshev has no nome, but a pass band ending at 1e-12 puts its pole
      // within 2e-11 of z = 1: the cascade misses its mask and is refused.
      {"Chebyshev pass band to 1e-12",
       {"", 1, 0, "0.98", "1e-12", "0", "0", "0.1", "45", true},
       false},
      {"Chebyshev pass band to 1e-3",
       {"", 1, 0, "0.98", "1e-3", "0", "0", "0.1", "45", true},
       true},
      {"hidden edges ignored", {"", 2, 0, "0.3", "0.2", "-5", "-7", "0.1", "45", true}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SpecValues v = specValues(settingsOf(c.spec));
    // The agree column is asserted first, so each case is known to pass or fail the dialog's check
    // before designability is judged.
    ASSERT_EQ(valuesAgree(v), c.spec.agree);
    const std::optional<Specification> typed = specification(v);
    // A specification that does not convert counts as not designable, since the && stops before
    // designable is called.
    EXPECT_EQ(typed && designable(*typed), c.designable);
  }
}

}  // namespace
}  // namespace iir
