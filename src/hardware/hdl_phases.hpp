// What the Verilog and the VHDL generators share: the facts about a cascade
// that every part of a generated file reads, the adder tree's shape, and the
// comments that explain the same hardware in both languages (the two files
// describe one circuit, so they say the same about it, word for word).
// Private to the HDL generators.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

// The cascade as the generators see it: the datapath's sizes, the sections
// and which of the two section kinds occur (each kind is written once).
struct HdlPlan {
  const DaCascade& cascade;
  const HdlRequest& request;
  DaDatapath path;
  std::size_t count = 0;  // sections
  bool anyFirstOrder = false;
  bool anySecondOrder = false;
};

HdlPlan hdlPlan(const DaCascade& cascade, const HdlRequest& request);

// The module or entity of a section kind: NAME_section2 or NAME_section1.
inline std::string sectionUnitName(const std::string& prefix, bool firstOrder) {
  return prefix + (firstOrder ? "_section1" : "_section2");
}

// The address bits of a section kind's ROM: 5 for the 32 words of a second-
// order section (X0, X1, X2, Y1, Y2), 3 for the 8 of a first-order one.
inline int romAddressBits(bool firstOrder) { return firstOrder ? 3 : 5; }

// One section module or entity being written: second order (five word
// registers, 32-word ROMs) or first order (three, 8 words).
struct SectionPlan {
  const DaDatapath& path;
  const std::string& prefix;  // the top's name
  bool firstOrder = false;
  Overflow overflow = Overflow::Saturate;

  std::string name() const { return sectionUnitName(prefix, firstOrder); }
  int addressBits() const { return romAddressBits(firstOrder); }
  // The bits of the digits that fell out below the accumulator: (C - 1) K.
  int lowBits() const { return (path.digits() - 1) * path.bitsPerCycle; }
  // `text` where the section is of second order, else nothing (x(n-2), y(n-2)).
  std::string second(const std::string& text) const { return firstOrder ? std::string() : text; }
};

// One two-input adder of a section's tree: name = left + right (+ the carry
// in, on the first adder of the first level only).
struct AdderNode {
  std::string name;
  std::string left;
  std::string right;
  bool carryIn = false;
};

// A balanced tree of two-input adders over `leaves`, level by level, each
// node named `prefix`L_I; the last node is the root. A tree of balanced
// levels keeps the carry chain of a digit's sum about log2(K + 1) adders deep.
// There are always at least two leaves (the accumulator and one word).
std::vector<AdderNode> adderTree(std::vector<std::string> leaves, const std::string& prefix);

// `lines` (each ending in a newline) as comment lines: each one written as
// `lead` then the line, e.g. lead "  // " or "  -- ".
void writeComment(std::ostream& out, std::string_view lead, std::string_view lines);

// The comment texts both languages write at the same place.
namespace hdltext {

// The cascade's top.
inline constexpr std::string_view kFrameSequencer =
    "The frame: phases 0 .. C-1, one digit each, the last one also rounds. The\n"
    "next frame starts at once unless the output register stays full; then the\n"
    "sections wait with their state (`waiting`) until the register can take\n"
    "the last section's result (or there is none).\n"
    "`first` and `last` are phase 0 and the last phase, in registers of their own.\n";
inline constexpr std::string_view kFramedInputRegister =
    "The input register: it takes a sample whenever it is empty and hands it\n"
    "to the first section when a frame starts. Its ready is a register too.\n";
inline constexpr std::string_view kOneClockFrame =
    "A frame is one clock: every clock is a frame's start and its end, unless\n"
    "the last section holds a result that the output register, full and not\n"
    "taken in this clock, cannot take; then every section holds its state.\n";
inline constexpr std::string_view kOneClockInputRegister =
    "The input register: it takes a sample when it is empty or hands its\n"
    "sample to the first section in this clock, so a sample a clock passes.\n";
inline constexpr std::string_view kOutputRegister =
    "The output register: it takes the last section's result when a frame\n"
    "starts and holds it until the sink is ready.\n";

// A section.
inline constexpr std::string_view kStateRotation =
    "x(n), rotated right by K a clock: after the C clocks of a frame each word\n"
    "is back in place, so these registers are also the difference equation's state.\n";
inline constexpr std::string_view kFirstPhaseInput =
    "x(n), sign-extended; in the first phase straight from the (registered) input,\n"
    "chosen by a register, not by the handshake, to keep the ROM's address short.\n";
inline constexpr std::string_view kTotal =
    "After the last digit the sum and the digits below it spell A + 2^(SHIFT-1).\n";
inline constexpr std::string_view kRoundingConstant =
    "The rounding constant 2^(SHIFT-1): the accumulator's value at each frame's start.\n";
inline constexpr std::string_view kSaturate =
    "It fits B bits when every bit from B-1 up repeats the sign; else saturate.\n";
inline constexpr std::string_view kStateUpdate =
    "Every word is back in place: x(n) and y(n) move into the state.\n";
inline constexpr std::string_view kOutputInPlace =
    "y(n) waits in place in sy1 until the next frame's first clock has read it.\n";

// The testbench.
inline constexpr std::string_view kTestbenchSummary =
    "Testbench: streams vectors_in.hex twice, first with random gaps at the\n"
    "input and random back-pressure at the output (a fixed seed), then as a\n"
    "steady stream; compares every output with vectors_out.hex (the bit-true\n"
    "model's) and counts them, checks that a stalled output holds, and in the\n"
    "steady stream the latency and the cycles per sample. Prints PASS <n>\n"
    "samples or the first difference, and fails.\n";
inline constexpr std::string_view kEdges =
    "Inputs change on the falling edge; the rising edge is watched.\n";
inline constexpr std::string_view kSource =
    "A word on offer stays until taken; then maybe a gap, of one cycle\n"
    "or now and then up to three frames.\n";
inline constexpr std::string_view kSink =
    "The sink: ready half the time, now and then not for up to three frames.\n";

}  // namespace hdltext

}  // namespace iir::hw
