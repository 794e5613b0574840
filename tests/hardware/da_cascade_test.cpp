// The bit-true model against hand-worked sections and against a reference
// model written another way: the ROM sum grouped by ROM entry (each entry's
// total weight over the bit positions, from the word values by division, not
// from their bit patterns), rounded with integer division.
#include "hardware/da_cascade.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/hardware_support.hpp"
#include "realise/realise.hpp"
#include "support/design_case.hpp"

namespace iir::hw {
namespace {

__extension__ typedef __int128 Wide;  // exact sums of up to ~100 bits

using hwtest::oneSection;

// Bit j of the B-bit word of value k (j = 0 the sign, j ≥ 1 weighing 2^−j),
// read from the value: the unsigned pattern u = k mod 2^B, digit B−1−j.
int bitOf(std::int64_t k, int j, int B) {
  const std::int64_t modulus = std::int64_t{1} << B;
  const std::int64_t u = ((k % modulus) + modulus) % modulus;
  return static_cast<int>((u / (std::int64_t{1} << (B - 1 - j))) % 2);
}

// ⌊n/d⌋ for d > 0 with C++'s truncating division.
Wide floorDiv(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

struct Reference {
  std::vector<std::int64_t> output;
  std::vector<std::uint64_t> overflows;
};

Reference referenceModel(const DaCascade& c, const std::vector<std::int64_t>& input, int B,
                         Overflow overflow) {
  const std::int64_t lo = -(std::int64_t{1} << (B - 1)), hi = -lo - 1;
  const std::size_t n = c.sections.size();
  std::vector<std::vector<std::int64_t>> x(n), y(n);  // whole histories
  Reference ref;
  ref.overflows.assign(n, 0);
  for (std::size_t t = 0; t < input.size(); ++t) {
    std::int64_t in = input[t];
    for (std::size_t i = 0; i < n; ++i) {
      x[i].push_back(in);
      auto past = [&](const std::vector<std::int64_t>& h, std::size_t d) -> std::int64_t {
        return h.size() > d ? h[h.size() - 1 - d] : 0;
      };
      const std::int64_t words[5] = {past(x[i], 0), past(x[i], 1), past(x[i], 2), past(y[i], 0),
                                     past(y[i], 1)};
      // Weight of every ROM entry in units of 2^(1−B): Σ over the bit
      // positions that address it of −2^(B−1) (sign) or 2^(B−1−j).
      std::int64_t weight[kRomWords] = {};
      for (int j = 0; j < B; ++j) {
        int e = 0;
        const int used[5] = {1, 1, c.sections[i].firstOrder ? 0 : 1, 1,
                             c.sections[i].firstOrder ? 0 : 1};
        for (int w = 0; w < 5; ++w) e += used[w] * bitOf(words[w], j, B) * (1 << w);
        weight[e] += j == 0 ? -(std::int64_t{1} << (B - 1)) : (std::int64_t{1} << (B - 1 - j));
      }
      Wide A = 0;
      for (int e = 0; e < kRomWords; ++e) A += Wide{c.sections[i].rom[e]} * weight[e];
      // s·2^(B−1) = A·2^(Er+1−W); k = ⌊that + 1/2⌋.
      const int shift = c.romIntegerBits + 1 - c.wordLength;
      Wide k = shift >= 0 ? A * (Wide{1} << shift)
                          : floorDiv(2 * A + (Wide{1} << -shift), Wide{1} << (1 - shift));
      if (k < lo || k > hi) {
        ++ref.overflows[i];
        if (overflow == Overflow::Saturate) {
          k = k < lo ? lo : hi;
        } else {
          const Wide m = Wide{1} << B;
          k = ((k - lo) % m + m) % m + lo;
        }
      }
      y[i].push_back(static_cast<std::int64_t>(k));
      in = static_cast<std::int64_t>(k);
    }
    ref.output.push_back(in);
  }
  return ref;
}

std::vector<std::int64_t> testSignal(const std::string& kind, int B, std::size_t n) {
  const std::int64_t top = (std::int64_t{1} << (B - 1)) - 1;
  std::vector<std::int64_t> s(n, 0);
  for (std::size_t t = 0; t < n; ++t) {
    if (kind == "impulse") s[t] = t == 0 ? top : 0;
    if (kind == "step") s[t] = top;
    if (kind == "negstep") s[t] = -top - 1;
    if (kind == "sine") s[t] = std::llround(top * std::sin(0.37 * static_cast<double>(t)));
    if (kind == "noise") {
      // A fixed linear congruential sequence over the whole range.
      static std::uint64_t state = 12345;
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      s[t] = static_cast<std::int64_t>(state >> (64 - B)) + (-top - 1);
    }
  }
  return s;
}

// ---- hand-worked single sections ----------------------------------------

TEST(BitTrueModel, HalfGainRoundsHalvesUpward) {
  // y = x/2: Mr = 0.5, Er = 0, W = 8, qr = 2^−7, R[X0] = 64.
  auto record = oneSection(0.5L, 0, 0, 0, 0, 8);
  const DaCascade c = daCascade(record);
  ASSERT_EQ(c.romIntegerBits, 0);
  ASSERT_EQ(c.sections.size(), 1u);
  EXPECT_EQ(c.sections[0].rom[1], 64);
  const std::vector<std::int64_t> in{100, 101, -101, -128, 127, -1, 1, 0};
  const SimulationResult r = simulate(c, in, 8, Overflow::Saturate);
  // 50, 50.5 → 51, −50.5 → −50, −64, 63.5 → 64, −0.5 → 0, 0.5 → 1.
  EXPECT_EQ(r.output, (std::vector<std::int64_t>{50, 51, -50, -64, 64, 0, 1, 0}));
  EXPECT_EQ(r.overflows, std::vector<std::uint64_t>{0});
}

TEST(BitTrueModel, FeedbackSectionDecaysIntoItsDeadBand) {
  // y(n) = x(n) + y(n−1)/2: R[X0] = 64, R[Y1] = 32, R[X0+Y1] = 96 at
  // Er = 1, W = 8. An impulse of 64 halves each sample down to 1, where
  // 1/2 rounds up to 1 again: a constant limit cycle.
  auto record = oneSection(1, 0, 0, -0.5L, 0, 8);
  const DaCascade c = daCascade(record);
  ASSERT_EQ(c.romIntegerBits, 1);
  EXPECT_EQ(c.sections[0].rom[8], 32);
  EXPECT_EQ(c.sections[0].rom[9], 96);
  std::vector<std::int64_t> in(10, 0);
  in[0] = 64;
  EXPECT_EQ(simulate(c, in, 8, Overflow::Saturate).output,
            (std::vector<std::int64_t>{64, 32, 16, 8, 4, 2, 1, 1, 1, 1}));
  in[0] = -64;  // −1/2 rounds up to 0: the negative side dies out
  EXPECT_EQ(simulate(c, in, 8, Overflow::Saturate).output,
            (std::vector<std::int64_t>{-64, -32, -16, -8, -4, -2, -1, 0, 0, 0}));
}

TEST(BitTrueModel, StepBeyondFullScaleSaturatesOrWraps) {
  // The same section has a DC gain of 2: a full-scale step overflows.
  auto record = oneSection(1, 0, 0, -0.5L, 0, 8);
  const DaCascade c = daCascade(record);
  const std::vector<std::int64_t> in(4, 127);
  const SimulationResult sat = simulate(c, in, 8, Overflow::Saturate);
  EXPECT_EQ(sat.output, (std::vector<std::int64_t>{127, 127, 127, 127}));
  EXPECT_EQ(sat.overflows, std::vector<std::uint64_t>{3});
  // 127 + 63.5 → 191 wraps to −65; 127 − 32.5 → 95; 127 + 47.5 → 175 → −81;
  const SimulationResult wrap = simulate(c, in, 8, Overflow::Wrap);
  EXPECT_EQ(wrap.output, (std::vector<std::int64_t>{127, -65, 95, -81}));
  EXPECT_EQ(wrap.overflows, std::vector<std::uint64_t>{2});
}

TEST(BitTrueModel, SecondOrderTapsAddressTheirEntries) {
  // y(n) = x(n−2)/4 − y(n−2)/2 (a2 = 1/4, b2 = 1/2): every word reaches the
  // output through its own address bit.
  auto record = oneSection(0, 0, 0.25L, 0, 0.5L, 10);
  const DaCascade c = daCascade(record);
  ASSERT_EQ(c.romIntegerBits, 0);  // Mr = 3/4
  const std::vector<std::int64_t> in{200, 0, 0, 0, 0, 0, 0};
  // 0, 0, 50, 0, −25, 0, 12.5 → 13
  EXPECT_EQ(simulate(c, in, 10, Overflow::Saturate).output,
            (std::vector<std::int64_t>{0, 0, 50, 0, -25, 0, 13}));
}

TEST(BitTrueModel, FirstOrderSectionIgnoresTheSecondDelays) {
  // (0.5 + 0.25·z⁻¹)/(1 − 0.5·z⁻¹) in the first-order slots: a1, a2, b2
  // with b0 = 0. Its ROM has entries 0–3 and 8–11 only.
  DigitalCascade cascade;
  cascade.sections[0] = {0.25L, 0.5L, 0, -0.5L, 0, 0};
  DaCascade c = daCascade(quantised(cascade, 12));
  ASSERT_TRUE(c.sections[0].firstOrder);
  // Poison the entries a first-order section must never address.
  for (int e = 0; e < kRomWords; ++e) {
    if (e & 0b10100) c.sections[0].rom[e] = 999;
  }
  const std::vector<std::int64_t> in{400, 0, 0, 0};
  // 200; 100 + 100 = 200; 100; 50
  EXPECT_EQ(simulate(c, in, 12, Overflow::Saturate).output,
            (std::vector<std::int64_t>{200, 200, 100, 50}));
}

TEST(BitTrueModel, RefusesArgumentsOutsideTheWord) {
  auto record = oneSection(0.5L, 0, 0, 0, 0, 8);
  const DaCascade c = daCascade(record);
  const std::vector<std::int64_t> in{128};
  EXPECT_THROW(simulate(c, in, 8, Overflow::Saturate), std::invalid_argument);
  EXPECT_THROW(simulate(c, in, 1, Overflow::Saturate), std::invalid_argument);
  EXPECT_THROW(simulate(c, in, 33, Overflow::Saturate), std::invalid_argument);
  EXPECT_NO_THROW(simulate(c, in, 9, Overflow::Saturate));
}

// ---- designs × word lengths × signals against the reference model ------

using ::iir::testing::DesignCase;

const DesignCase kDesigns[] = {
    {"butterworth_lp_odd",
     Approximation::Butterworth,
     FilterType::LowPass,
     {0.3L, 0, 0.2L, 0},
     1,
     50},
    {"chebyshev_hp", Approximation::Chebyshev, FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 1, 50},
    {"elliptic_bp",
     Approximation::Elliptic,
     FilterType::BandPass,
     {0.2L, 0.6L, 0.3L, 0.5L},
     0.5L,
     60},
    {"elliptic_lp_narrow",
     Approximation::Elliptic,
     FilterType::LowPass,
     {0.06L, 0, 0.05L, 0},
     0.1L,
     70},
    {"chebyshev_bs",
     Approximation::Chebyshev,
     FilterType::BandStop,
     {0.3L, 0.4L, 0.2L, 0.5L},
     1,
     40},
};

// Every run of the sweep for one design: word lengths W × data widths B ×
// signals × overflow modes, each handed the cascade, its input and a name.
template <class Run>
void forEachRun(const DesignCase& d, Run run) {
  FilterRecord record = testing::designFilter(d);
  ASSERT_FALSE(record.refused()) << d.name;
  for (int W : {6, 12, 24, 40, 63}) {
    record = quantised(record, W);
    const DaCascade c = daCascade(record);
    ASSERT_EQ(c.sections.size(), static_cast<std::size_t>(record.lastSection + 1));
    for (int B : {2, 5, 16, 32}) {
      for (const char* kind : {"impulse", "step", "negstep", "sine", "noise"}) {
        const auto in = testSignal(kind, B, 80);
        for (Overflow o : {Overflow::Saturate, Overflow::Wrap}) {
          const std::string name = std::string(d.name) + " W=" + std::to_string(W) +
                                   " B=" + std::to_string(B) + " " + kind +
                                   (o == Overflow::Wrap ? " wrap" : " saturate");
          run(c, in, B, o, name);
        }
      }
    }
  }
}

class BitTrueDesign : public ::testing::TestWithParam<DesignCase> {};

TEST_P(BitTrueDesign, AgreesWithTheReferenceModel) {
  forEachRun(GetParam(), [](const DaCascade& c, const std::vector<std::int64_t>& in, int B,
                            Overflow o, const std::string& name) {
    SCOPED_TRACE(name);
    const SimulationResult got = simulate(c, in, B, o);
    const Reference want = referenceModel(c, in, B, o);
    ASSERT_EQ(got.output, want.output);
    ASSERT_EQ(got.overflows, want.overflows);
  });
}

INSTANTIATE_TEST_SUITE_P(Designs, BitTrueDesign, ::testing::ValuesIn(kDesigns),
                         [](const ::testing::TestParamInfo<DesignCase>& info) {
                           return std::string(info.param.name);
                         });

// The sweep reaches what it exists to check: a first-order section, and
// sections driven into overflow.
TEST(BitTrueModel, TheDesignTableHoldsAFirstOrderSectionAndOverflows) {
  bool sawFirstOrder = false, sawOverflow = false;
  for (const DesignCase& d : kDesigns) {
    forEachRun(d, [&](const DaCascade& c, const std::vector<std::int64_t>& in, int B, Overflow o,
                      const std::string&) {
      for (const DaSection& s : c.sections) sawFirstOrder |= s.firstOrder;
      for (auto n : simulate(c, in, B, o).overflows) sawOverflow |= n > 0;
    });
  }
  EXPECT_TRUE(sawFirstOrder) << "the table must hold a first-order section";
  EXPECT_TRUE(sawOverflow) << "the table must drive some section into overflow";
}

TEST(BitTrueModel, RomScalesFarAboveTheDataWord) {
  // Er + 1 − W from 7 to 40: every output overflows; the reference model
  // shifts exactly, the model must saturate and wrap the same way.
  for (int shift : {7, 20, 31, 32, 40}) {
    DaCascade c;
    c.wordLength = 2;
    c.romIntegerBits = shift + 1;
    DaSection s;
    s.rom[1] = 1;   // X0
    s.rom[8] = -1;  // Y1
    s.rom[9] = 0;
    c.sections = {s, s};
    for (int B : {4, 16, 32}) {
      const auto in = testSignal("noise", B, 40);
      for (Overflow o : {Overflow::Saturate, Overflow::Wrap}) {
        const SimulationResult got = simulate(c, in, B, o);
        const Reference want = referenceModel(c, in, B, o);
        EXPECT_EQ(got.output, want.output) << "shift " << shift << " B " << B;
        EXPECT_EQ(got.overflows, want.overflows);
      }
    }
  }
}

TEST(BitTrueModel, CascadeCarriesTheRecordsRomAndScale) {
  auto record =
      designFilter(Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 50);
  record = quantised(record, 18);
  const DaCascade c = daCascade(record);
  EXPECT_EQ(c.wordLength, 18);
  EXPECT_EQ(c.romIntegerBits, record.romIntegerBits());
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    EXPECT_EQ(c.sections[i].rom, record.rom[i]);
    EXPECT_EQ(c.sections[i].firstOrder, record.sections[i][kDen2] != 1);
  }
  // An odd-order low-pass: only the last section is first order.
  ASSERT_GE(c.sections.size(), 2u);
  EXPECT_TRUE(c.sections.back().firstOrder);
  EXPECT_FALSE(c.sections.front().firstOrder);
}

}  // namespace
}  // namespace iir::hw
