// ROM map of the distributed-arithmetic realisation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "realise_fixture.hpp"

namespace iir {
namespace {

using test::handRecord;
using test::setDigital;

// Dyadic coefficients, so that every ROM value is exact and the expected
// words are plain integers.
constexpr Real a0 = 0.25L, a1 = 0.5L, a2 = 0.25L, b1 = -1.25L, b2 = 0.5L;

TEST(RomMap, SecondOrderSectionWords) {
  FilterRecord r = handRecord();
  setDigital(r, 0, a0, a1, a2, 1, b1, b2);
  r = quantised(r, 12);
  // Largest |value|: a0 + a1 + a2 − b1 = 2.25 (Y1 set, Y2 clear) → Er = 2.
  ASSERT_EQ(r.romIntegerBits(), 2);
  const Real qr = std::ldexp(1.0L, 2 + 1 - 12);
  const auto word = [&](Real v) { return static_cast<std::int64_t>(v / qr); };
  const auto& rom = r.rom[0];
  EXPECT_EQ(rom[0], 0);
  EXPECT_EQ(rom[1], word(a0));
  EXPECT_EQ(rom[2], word(a1));
  EXPECT_EQ(rom[4], word(a2));
  EXPECT_EQ(rom[8], word(-b1));
  EXPECT_EQ(rom[16], word(-b2));
  EXPECT_EQ(rom[31], word(a0 + a1 + a2 - b1 - b2));
  EXPECT_EQ(rom[0b01011], word(a0 + a1 - b1));
  EXPECT_EQ(rom[0b01111], word(a0 + a1 + a2 - b1)) << "Mr itself keeps W − 1 bits";
}

TEST(RomMap, FirstOrderSectionHasEightWords) {
  FilterRecord r = handRecord(FilterType::LowPass, 1);
  setDigital(r, 0, a0, a1, a2, 1, b1, b2);
  r.sections[1] = {-0.125L, 0.375L, 0, 0.25L, 1, 0};  // a2, a1, −, b2, b1 = 1, b0 = 0
  r = quantised(r, 16);
  const Real qr = std::ldexp(1.0L, r.romIntegerBits() + 1 - 16);
  const auto word = [&](Real v) { return static_cast<std::int64_t>(v / qr); };
  const auto& rom = r.rom[1];
  // Entries 8·Y1 + 2·X1 + X0: (a1·X0 + a2·X1) − b2·Y1.
  EXPECT_EQ(rom[1], word(0.375L));
  EXPECT_EQ(rom[2], word(-0.125L));
  EXPECT_EQ(rom[3], word(0.25L));
  EXPECT_EQ(rom[8], word(-0.25L));
  EXPECT_EQ(rom[11], word(0.0L));
  EXPECT_EQ(rom[9], word(0.125L));
  for (int e = 0; e < kRomWords; ++e) {
    if (e & 0b10100) {
      EXPECT_EQ(rom[e], 0) << "entry " << e << " does not exist";
    }
  }
}

TEST(RomMap, IntegerBitsFollowTheLargestValue) {
  struct Case {
    Real a1;  // a first-order section whose largest ROM value is |a1|
    int bits;
  };
  for (const Case c : {Case{3.5L, 2}, Case{0.75L, 0}, Case{0.3L, -1}, Case{1.0L, 1}}) {
    FilterRecord r = handRecord();
    r.sections[0] = {0, c.a1, 0, 0, 1, 0};
    r = quantised(r, 20);
    EXPECT_EQ(r.romIntegerBits(), c.bits) << "a1 = " << static_cast<double>(c.a1);
    r = quantised(r, 6);
    EXPECT_EQ(r.romIntegerBits(), c.bits) << "shortening W keeps the scale";
  }
}

TEST(RomMap, PolesNearZeroFrequencyNeedAnIntegerBit) {
  // b1 near −2: entry 8 (Y1 only) is near +2.
  FilterRecord r = handRecord();
  setDigital(r, 0, 1e-4L, 2e-4L, 1e-4L, 1, -1.98L, 0.9802L);
  r = quantised(r, 63);
  EXPECT_GE(r.romIntegerBits(), 1);
  EXPECT_GT(r.rom[0][8], 0);
}

TEST(RomMap, FullWordAtSixtyThreeBits) {
  FilterRecord r = handRecord();
  setDigital(r, 0, 0.2L, 0.3L, 0.1L, 1, -0.7L, 0.35L);
  r = quantised(r, 63);
  std::int64_t largest = 0;
  for (std::int64_t w : r.rom[0]) largest = std::max(largest, w < 0 ? -w : w);
  EXPECT_EQ(std::bit_width(static_cast<std::uint64_t>(largest)), 62);
  for (int i = 1; i < kSectionSlots; ++i) {
    for (std::int64_t w : r.rom[i]) ASSERT_EQ(w, 0) << "slots beyond S stay clear";
  }
}

}  // namespace
}  // namespace iir
