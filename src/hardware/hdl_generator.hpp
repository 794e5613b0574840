// Synthesizable hardware for the distributed-arithmetic cascade: the filter
// in Verilog-2005 or VHDL-2008, a self-checking testbench, its vectors and a
// short README, all as texts (writing them is the caller's business).
//
// Every section is a bit-serial DA unit working most significant bit first:
// x(n), x(n−1), x(n−2), y(n−1), y(n−2) sit in registers that rotate once a
// cycle, so that their bits j address the ROM in turn and after the B cycles
// of a frame every word is back in place to become the next sample's state.
// With the ROM words R[e] (W bits, scale qr = 2^(Er+1−W)) and the B-bit data
// words, the integer
//
//   A = −R[e_0]·2^(B−1) + Σ_{j=1}^{B−1} R[e_j]·2^(B−1−j)
//
// is built by one subtraction in the first cycle (the sign bits weigh −1) and
// B − 1 steps acc := 2·acc + R[e_j]. |R| < 2^(W−1) gives |A| < 2^(W+B−1), so
// W + B bits hold it exactly and one more bit takes the rounding constant.
// The section's output is s·2^(B−1) = A·2^(Er+1−W) rounded half up:
//
//   k = ⌊(A + 2^(SHIFT−1)) / 2^SHIFT⌋,   SHIFT = W − 1 − Er,
//
// (for SHIFT ≤ 0 the product is exact: k = A·2^(−SHIFT)), then saturated or
// wrapped into B bits: the bit-true model's arithmetic, bit for bit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hardware/da_cascade.hpp"

namespace iir::hw {

enum class HdlLanguage { Verilog, Vhdl };

// Ranges the generator accepts.
inline constexpr int kHdlMinDataBits = 2;
inline constexpr int kHdlMaxDataBits = 32;
inline constexpr int kHdlMinWordLength = 2;
inline constexpr int kHdlMaxWordLength = 63;

// The sizes of one section's datapath, the same for every section.
struct DaDatapath {
  int wordLength = 0;       // W: ROM word
  int dataBits = 0;         // B: data word
  int romIntegerBits = 0;   // Er
  int accumulatorBits = 0;  // AW: exact sum A plus the rounding constant
  int shift = 0;            // SHIFT = W − 1 − Er (≤ 0: a left shift, nothing to round)
  int roundedBits = 0;      // the rounded result before saturation (AW, or more to shift left)
  int sections = 0;

  // One sample per frame of B + 1 cycles: the sign bit with the load, the
  // B − 1 other bits, then rounding and saturation.
  int cyclesPerSample() const { return dataBits + 1; }
  // In a steady stream (input always valid, output always ready), clock edges
  // from the handshake that takes a sample to the one that delivers its
  // output: the input register offers it to the next frame B edges later, each
  // section takes a frame, and the output register hands it on one edge after.
  int latency() const { return dataBits + sections * cyclesPerSample() + 1; }
};

DaDatapath daDatapath(const DaCascade& cascade, int dataBits);

// Why the cascade cannot be generated at B data bits (B or W out of range, no
// sections, a ROM word wider than W), or empty when it can.
std::string hdlRefusal(const DaCascade& cascade, int dataBits);

struct HdlFile {
  std::string name;
  std::string text;
};

inline constexpr const char* kHdlDefaultName = "iir_da_cascade";

// Why `name` cannot name the top module or entity (and prefix every other
// one), or empty when it can: an identifier of both Verilog and VHDL (a letter,
// then letters, digits and single underscores, not ending in one) that is no
// reserved word of either language, VHDL's case-insensitively.
std::string hdlNameRefusal(const std::string& name);

struct HdlRequest {
  HdlLanguage language = HdlLanguage::Verilog;
  std::string name = kHdlDefaultName;  // the top; every other unit is name_…
  int dataBits = 16;
  Overflow overflow = Overflow::Saturate;
  std::string description;  // one line naming the design, for the headers
  // The test vectors: input codes and the bit-true model's output codes.
  std::vector<std::int64_t> input;
  std::vector<std::int64_t> expected;
};

// The file set: NAME.v|.vhd (the whole design), tb_NAME.v|.vhd,
// vectors_in.hex, vectors_out.hex and README.txt. The cascade must have
// passed hdlRefusal, the name hdlNameRefusal, and input and expected must
// have the same length.
std::vector<HdlFile> generateHdl(const DaCascade& cascade, const HdlRequest& request);

// The header comment of every HDL file, each line starting with `comment`.
std::string hdlHeader(const DaCascade& cascade, const HdlRequest& request,
                      const std::string& comment);

// The parts, for the generators of each language.
std::string verilogCascade(const DaCascade& cascade, const HdlRequest& request);
std::string verilogTestbench(const DaCascade& cascade, const HdlRequest& request);
std::string vhdlCascade(const DaCascade& cascade, const HdlRequest& request);
std::string vhdlTestbench(const DaCascade& cascade, const HdlRequest& request);

// Codes as B-bit two's complement in hexadecimal, ⌈B/4⌉ digits, one a line
// (the $readmemh format).
std::string hexVectors(std::span<const std::int64_t> codes, int dataBits);

// The low `bits` bits of value in hexadecimal, ⌈bits/4⌉ digits; bits ≤ 64.
std::string hexDigits(std::uint64_t value, int bits);
// 2^bit as a number of `width` bits in hexadecimal (any width).
std::string hexPowerOfTwo(int bit, int width);
// The low `bits` bits of value in binary, most significant first.
std::string binaryDigits(std::uint64_t value, int bits);

}  // namespace iir::hw
