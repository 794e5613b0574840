// Synthesizable hardware for the distributed-arithmetic cascade: the filter
// in Verilog-2005 or VHDL-2008, a self-checking testbench, its vectors and a
// short README, all as texts (writing them is the caller's business).
//
// Every section is a distributed-arithmetic unit that takes K bits of its
// words per clock, least significant first (1 ≤ K ≤ B): x(n), x(n−1),
// x(n−2), y(n−1), y(n−2) sit in registers of C·K bits, C = ⌈B/K⌉, sign-
// extended (the extension bits repeat the sign's ROM address, so the sum
// keeps its value), and rotate right by K a clock, so that after the C clocks
// of a frame every word is back in place to become the next sample's state.
// Bit i of the extended words addresses ROM copy i mod K; with the ROM words
// R[e] (W bits, scale 2^(Er+1−W)) the integer
//
//   A = Σ_{i=0}^{CK−2} R[e_i]·2^i − R[e_{CK−1}]·2^(CK−1)
//
// comes digit by digit: P_c = Σ_t R[e_{cK+t}]·2^t (an adder tree; in the last
// digit the sign bit's word is subtracted) joins the accumulator, which then
// shifts right by K. The K bits that fall out are kept in a small register,
// so the accumulator needs only about W + K + 1 bits and nothing is lost:
// after the last digit the accumulator and those bits spell A + 2^(SHIFT−1)
// exactly (the rounding constant is the accumulator's starting value). The
// section's output is s·2^(B−1) = A·2^(Er+1−W) rounded half up:
//
//   k = ⌊(A + 2^(SHIFT−1)) / 2^SHIFT⌋,   SHIFT = W − 1 − Er,
//
// (for SHIFT ≤ 0 the product is exact: k = A·2^(−SHIFT)), then saturated or
// wrapped into B bits in the same clock: the bit-true model's arithmetic, bit
// for bit, for every K.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hardware/da_cascade.hpp"

namespace iir::hw {

enum class HdlLanguage { Verilog, Vhdl };

// The sizes of one section's datapath, the same for every section.
struct DaDatapath {
  int wordLength = 0;       // W: ROM word
  int dataBits = 0;         // B: data word
  int bitsPerCycle = 1;     // K: bits of every word taken per clock
  int romIntegerBits = 0;   // Er
  int accumulatorBits = 0;  // AW: one digit's sum, accumulator and rounding constant
  int registerBits = 0;     // AR: the accumulator register, the sum shifted right by K
  int shift = 0;            // SHIFT = W − 1 − Er (≤ 0: a left shift, nothing to round)
  int roundedBits = 0;      // the rounded result before saturation
  int sections = 0;

  // Digits per word: C = ⌈B/K⌉; the words are extended to C·K bits.
  int digits() const { return (dataBits + bitsPerCycle - 1) / bitsPerCycle; }
  int extendedBits() const { return digits() * bitsPerCycle; }
  // A + 2^(SHIFT−1) after the last digit: the sum and the C − 1 digits below it.
  int totalBits() const { return accumulatorBits + (digits() - 1) * bitsPerCycle; }
  // One sample per frame of C clocks: each takes a digit, the last also
  // rounds and saturates, so y(n) is in place when the next frame needs it.
  int cyclesPerSample() const { return digits(); }
  // In a steady stream (input always valid, output always ready), clock edges
  // from the handshake that takes a sample to the one that delivers its
  // output: the input register offers it to the next frame C − 1 edges later
  // (the next edge when a frame is one clock), each section takes a frame, and
  // the output register hands it on one edge after.
  int latency() const { return std::max(digits() - 1, 1) + sections * cyclesPerSample() + 1; }
};

DaDatapath daDatapath(const DaCascade& cascade, int dataBits, int bitsPerCycle = 1);

// Why the cascade cannot be generated at B data bits and K bits per clock (B,
// W or K out of range, no sections, a ROM word wider than W), or empty when it can.
std::string hdlRefusal(const DaCascade& cascade, int dataBits, int bitsPerCycle = 1);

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
  int bitsPerCycle = 1;  // K, 1..dataBits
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
