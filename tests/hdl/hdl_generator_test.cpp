// What the generator refuses before writing any hardware, and the literals
// that carry words wider than 64 bits.
#include <gmock/gmock.h>

#include "hdl/hdl_support.hpp"

namespace iir {
namespace {

using ::testing::HasSubstr;

hw::DaCascade oneSection(int wordLength, std::int64_t word) {
  hw::DaCascade cascade;
  cascade.wordLength = wordLength;
  cascade.romIntegerBits = 1;
  cascade.sections.resize(1);
  cascade.sections[0].rom[31] = word;
  return cascade;
}

TEST(HdlRefusal, NamesWhatIsOutOfRange) {
  EXPECT_EQ(hw::hdlRefusal(oneSection(16, -32768), 16), "");
  EXPECT_EQ(hw::hdlRefusal(oneSection(63, (std::int64_t{1} << 62) - 1), 32), "");
  EXPECT_THAT(hw::hdlRefusal(oneSection(16, 0), 1), HasSubstr("--data-bits must be 2..32"));
  EXPECT_THAT(hw::hdlRefusal(oneSection(16, 0), 33), HasSubstr("--data-bits must be 2..32"));
  EXPECT_THAT(hw::hdlRefusal(oneSection(1, 0), 16), HasSubstr("--word-length must be 2..63"));
  // A word beyond W bits would be cut silently by the HDL's sized literals.
  EXPECT_THAT(hw::hdlRefusal(oneSection(16, 32768), 16),
              HasSubstr("ROM word 31 of section 0 (32768) does not fit 16 bits"));
  hw::DaCascade empty = oneSection(16, 0);
  empty.sections.clear();
  EXPECT_THAT(hw::hdlRefusal(empty, 16), HasSubstr("no sections"));
}

TEST(HdlNameRefusal, TakesIdentifiersOfBothLanguagesAndNoReservedWord) {
  for (const char* name : {"iir_da_cascade", "f", "Filter2", "a_b_c", "band_pass_16"})
    EXPECT_EQ(hw::hdlNameRefusal(name), "") << name;
  // Not an identifier of both: Verilog takes a leading or doubled underscore
  // and a dollar, VHDL none of them.
  for (const char* name : {"", "_f", "f_", "a__b", "9f", "a$b", "a-b", "a.b", "\\esc", "ф"})
    EXPECT_THAT(hw::hdlNameRefusal(name), HasSubstr("must be an identifier")) << name;
  // Verilog's words are lower case only; VHDL's in any case.
  EXPECT_THAT(hw::hdlNameRefusal("wire"), HasSubstr("reserved word of Verilog"));
  EXPECT_THAT(hw::hdlNameRefusal("always_ff"), HasSubstr("reserved word of Verilog"));
  EXPECT_EQ(hw::hdlNameRefusal("Wire"), "");
  EXPECT_THAT(hw::hdlNameRefusal("SIGNAL"), HasSubstr("reserved word of VHDL"));
  EXPECT_THAT(hw::hdlNameRefusal("Limit"), HasSubstr("reserved word of VHDL"));
}

TEST(HdlLiterals, WideWordsKeepEveryBit) {
  // Two's complement of W bits, hexadecimal and binary, for $readmemh,
  // Verilog's sized literals and VHDL's bit strings.
  EXPECT_EQ(hw::hexDigits(static_cast<std::uint64_t>(-1), 63), "7fffffffffffffff");
  EXPECT_EQ(hw::hexDigits(static_cast<std::uint64_t>(-2), 10), "3fe");
  EXPECT_EQ(hw::binaryDigits(static_cast<std::uint64_t>(-3), 5), "11101");
  // The rounding constant 2^(SHIFT−1) in an accumulator of 96 bits.
  EXPECT_EQ(hw::hexPowerOfTwo(93, 96), "200000000000000000000000");
  EXPECT_EQ(hw::hexVectors(std::vector<std::int64_t>{-2147483648LL, 2147483647, -1}, 32),
            "80000000\n7fffffff\nffffffff\n");
}

}  // namespace
}  // namespace iir
