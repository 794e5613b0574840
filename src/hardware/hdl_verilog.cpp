// The cascade and its testbench in Verilog-2005.
#include <sstream>

#include "hardware/hdl_generator.hpp"
#include "hardware/hdl_phases.hpp"

namespace iir::hw {

namespace {

// The local parameters every module of the datapath names its widths by.
std::string verilogSizes(const DaDatapath& path) {
  std::ostringstream v;
  v << "  localparam B = " << path.dataBits << ";  // data bits\n"
    << "  localparam W = " << path.wordLength << ";  // ROM word bits\n"
    << "  localparam K = " << path.bitsPerCycle << ";  // bits of every word per clock\n"
    << "  localparam XB = " << path.extendedBits()
    << ";  // the words sign-extended to whole digits of K bits\n"
    << "  localparam ER = " << path.romIntegerBits
    << ";  // ROM integer bits: word R stands for R 2^(ER+1-W)\n"
    << "  localparam AW = " << path.accumulatorBits
    << ";  // a digit's sum with the accumulator and the rounding constant\n"
    << "  localparam AR = " << path.registerBits << ";  // the accumulator register\n"
    << "  localparam SHIFT = W - 1 - ER;  // bits the rounding drops (" << path.shift << ")\n";
  return v.str();
}

// The sum of `leaves` (names of AW-bit signed wires) and the AW-bit `carry`
// (0 or 1, the first adder's carry in) as a tree of two-input adders, each
// level a set of wires named `prefix`L_I; returns the name of the root.
std::string verilogAdderTree(std::ostream& v, const std::vector<std::string>& leaves,
                             const std::string& prefix, const std::string& carry) {
  const std::vector<AdderNode> nodes = adderTree(leaves, prefix);
  for (const AdderNode& node : nodes) {
    v << "  wire signed [AW-1:0] " << node.name << " = " << node.left << " + " << node.right
      << (node.carryIn ? " + " + carry : std::string()) << ";\n";
  }
  return nodes.back().name;
}

// The section's ports and sizes. Its K ROM copies sit outside, copy t
// addressed by rom_addr[t] and answering on rom_word[t], so that a ROM is a
// module of its own that synthesis maps to a table.
void verilogSectionPorts(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int B = path.dataBits;
  const int W = path.wordLength;
  const int K = path.bitsPerCycle;
  const int addressBits = section.addressBits();
  v << "// One " << (section.firstOrder ? "first" : "second") << "-order section, K bits a clock.\n"
    << "module " << section.name() << " (\n"
    << "  input  wire aclk,\n"
    << "  input  wire aresetn,\n"
    << "  input  wire first,   // the frame's first phase\n"
    << "  input  wire start,   // first clock of a frame\n"
    << "  input  wire finish,  // last clock of a frame (with start when a frame is one clock)\n"
    << "  input  wire x_valid,\n"
    << "  input  wire signed [" << B - 1 << ":0] x_in,\n"
    << "  output wire [" << K * addressBits - 1 << ":0] rom_addr,  // K addresses\n"
    << "  input  wire [" << K * W - 1 << ":0] rom_word,  // K words\n"
    << "  output reg  y_valid,\n"
    << "  output wire signed [" << B - 1 << ":0] y_out\n"
    << ");\n"
    << verilogSizes(path);
}

// The word registers, which are the state as well, and the ROM addresses: bit
// t of every word addresses copy t. With one digit a frame nothing rotates and
// there is no x(n) register and no `busy`.
void verilogSectionState(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int K = path.bitsPerCycle;
  const int C = path.digits();
  const int LB = section.lowBits();
  const int addressBits = section.addressBits();
  v << "\n  // x(n-1), y(n-1)" << section.second(", x(n-2), y(n-2)")
    << " and, after the first clock,\n";
  writeComment(v, "  // ", hdltext::kStateRotation);
  v << "  reg [XB-1:0] " << (C > 1 ? "sx0, " : "") << "sx1, sy1" << section.second(", sx2, sy2")
    << ";\n";
  if (C > 1) v << "  reg busy;\n";
  v << "  reg signed [AR-1:0] acc;\n";
  if (LB > 0) v << "  reg [" << LB - 1 << ":0] low;  // the digits below the accumulator\n";
  v << "  wire en = " << (C > 1 ? "start ? x_valid : busy" : "start && x_valid") << ";\n";
  const std::string extended =
      path.dataBits == path.extendedBits() ? std::string("x_in") : "{{(XB-B){x_in[B-1]}}, x_in}";
  writeComment(v, "  // ", hdltext::kFirstPhaseInput);
  v << "  wire [XB-1:0] x0 = " << (C > 1 ? "first ? " + extended + " : sx0" : extended) << ";\n";
  if (C == 1) v << "  wire unused_first = first;  // every clock is the first phase\n";
  for (int t = 0; t < K; ++t) {
    const std::string b = "[" + std::to_string(t) + "]";
    v << "  assign rom_addr[" << (t + 1) * addressBits - 1 << ":" << t * addressBits << "] = {"
      << (section.firstOrder ? "sy1" + b + ", sx1" + b + ", x0" + b
                             : "sy2" + b + ", sy1" + b + ", sx2" + b + ", sx1" + b + ", x0" + b)
      << "};\n";
  }
}

// A digit's sum: the K words, each sign-extended and weighted 2^t, and the
// accumulator, added by a tree. The last digit's sign-bit word is subtracted
// by complementing it and carrying in ones, so no separate subtractor is needed.
void verilogDigitSum(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int W = path.wordLength;
  const int K = path.bitsPerCycle;
  const int AW = path.accumulatorBits;
  const int AR = path.registerBits;
  v << "\n  // The digit's words, sign-extended and weighted 2^t. In the last digit the\n"
    << "  // sign bit's word is subtracted: -R 2^(K-1) = (~R 2^(K-1) + 2^(K-1) - 1) + 1,\n"
    << "  // the ones' complement with K-1 ones below it, and the 1 as the tree's carry in.\n";
  std::vector<std::string> leaves;
  for (int t = 0; t < K; ++t) {
    std::string word =
        "rom_word[" + std::to_string((t + 1) * W - 1) + ":" + std::to_string(t * W) + "]";
    v << "  wire [W-1:0] w" << t << " = " << word << (t == K - 1 ? " ^ {W{finish}}" : "") << ";\n";
    word = "w" + std::to_string(t);
    const int pad = AW - W - t;
    v << "  wire signed [AW-1:0] p" << t << " = {";
    if (pad > 0) v << "{" << pad << "{" << word << "[W-1]}}, ";
    if (pad >= 0) {
      v << word;
    } else {
      v << word << "[" << W + pad - 1 << ":0]";
    }
    if (t > 0)
      v << ", " << (t == K - 1 ? std::string("{(K-1){finish}}") : std::to_string(t) + "'b0");
    v << "};\n";
    leaves.push_back("p" + std::to_string(t));
  }
  v << "  wire signed [AW-1:0] carried = "
    << (AW > AR ? "{{(AW-AR){acc[AR-1]}}, acc}" : std::string("acc")) << ";\n"
    << "  wire signed [AW-1:0] one = {{(AW-1){1'b0}}, finish};\n";
  leaves.insert(leaves.begin(), "carried");
  const std::string sum = verilogAdderTree(v, leaves, "s", "one");
  v << "  wire signed [AW-1:0] sum = " << sum << ";\n";
}

// Rounding half up and the overflow mode: the sum and the digits below it are
// A + 2^(SHIFT-1) (the constant is the accumulator's start), so rounding is
// only dropping SHIFT bits; then saturate or wrap into B bits in the same clock.
void verilogRounding(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int B = path.dataBits;
  const int S = path.shift;
  const int AR = path.registerBits;
  const int TT = path.totalBits();
  const int RW = path.roundedBits;
  const int LB = section.lowBits();
  if (S > 0) {
    writeComment(v, "  // ", hdltext::kRoundingConstant);
    v << "  localparam [AR-1:0] HALF = " << AR << "'h" << hexPowerOfTwo(S - 1, AR) << ";\n";
  } else {
    v << "  localparam [AR-1:0] HALF = 0;  // SHIFT <= 0: nothing to round\n";
  }
  v << "\n";
  writeComment(v, "  // ", hdltext::kTotal);
  v << "  wire signed [" << TT - 1 << ":0] total = " << (LB > 0 ? "{sum, low}" : std::string("sum"))
    << ";\n";
  if (S > 0) {
    v << "  wire signed [" << RW - 1 << ":0] rounded = total[" << TT - 1 << ":SHIFT];\n"
      << "  wire unused_rounding_bits = |total[SHIFT-1:0];\n";
  } else if (S == 0) {
    v << "  wire signed [" << RW - 1 << ":0] rounded = total >>> SHIFT;  // SHIFT = 0\n";
  } else {
    v << "  wire signed [" << RW - 1 << ":0] rounded = {total, {(-SHIFT){1'b0}}};  // exact\n";
  }
  const std::string top = std::to_string(RW - 1);
  if (RW <= B) {
    v << "  // The result always fits B bits.\n"
      << "  wire [B-1:0] y_next = "
      << (RW == B ? std::string("rounded")
                  : "{{" + std::to_string(B - RW) + "{rounded[" + top + "]}}, rounded}")
      << ";\n";
  } else if (section.overflow == Overflow::Saturate) {
    writeComment(v, "  // ", hdltext::kSaturate);
    v << "  localparam [B-1:0] MOST_NEGATIVE = " << B << "'h" << hexPowerOfTwo(B - 1, B) << ";\n"
      << "  localparam [B-1:0] MOST_POSITIVE = " << B << "'h"
      << hexDigits((std::uint64_t{1} << (B - 1)) - 1, B) << ";\n"
      << "  wire fits = &rounded[" << top << ":B-1] | ~|rounded[" << top << ":B-1];\n"
      << "  wire [B-1:0] y_next = fits ? rounded[B-1:0]\n"
      << "                      : rounded[" << top << "] ? MOST_NEGATIVE : MOST_POSITIVE;\n";
  } else {
    v << "  // Wrap: keep the low B bits; the linter is told the others go unused.\n"
      << "  wire [B-1:0] y_next = rounded[B-1:0];\n"
      << "  wire unused_high_bits = |rounded[" << top << ":B];\n";
  }
}

// The clocked part: reset, the words rotating by K a clock, the accumulator
// shifting right by K (the bits that fall out kept in `low`), and at a
// frame's end x(n) and y(n) moving into the state. The output is read from
// sy1, where y(n) waits anyway, so it needs no register of its own.
void verilogSectionRegisters(std::ostream& v, const SectionPlan& section) {
  const DaDatapath& path = section.path;
  const int K = path.bitsPerCycle;
  const int C = path.digits();
  const int AW = path.accumulatorBits;
  const int AR = path.registerBits;
  const int LB = section.lowBits();
  auto rotate = [&](const std::string& r) {
    return C > 1 ? "{" + r + "[K-1:0], " + r + "[XB-1:K]}" : r;
  };
  const std::string yExtended = path.dataBits == path.extendedBits()
                                    ? std::string("y_next")
                                    : "{{(XB-B){y_next[B-1]}}, y_next}";
  v << "\n  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      " << (C > 1 ? "sx0 <= 0; " : "") << "sx1 <= 0; sy1 <= 0;"
    << section.second(" sx2 <= 0; sy2 <= 0;") << "\n"
    << "      " << (C > 1 ? "busy <= 1'b0; " : "") << "acc <= HALF;" << (LB > 0 ? " low <= 0;" : "")
    << " y_valid <= 1'b0;\n"
    << "    end else begin\n";
  if (C > 1) v << "      if (start || finish) busy <= start && x_valid && !finish;\n";
  v << "      if (start) y_valid <= 1'b0;\n"
    << "      if (en) begin\n";
  if (LB > 0) {
    v << "        low <= "
      << (LB > K ? "{sum[K-1:0], low[" + std::to_string(LB - 1) + ":K]}"
                 : std::string("sum[K-1:0]"))
      << ";\n";
  }
  v << "        if (finish) begin\n";
  writeComment(v, "          // ", hdltext::kStateUpdate);
  v << "          sx1 <= " << rotate("x0") << ";\n"
    << "          sy1 <= " << yExtended << ";\n"
    << section.second("          sx2 <= " + rotate("sx1") + ";\n          sy2 <= " + rotate("sy1") +
                      ";\n")
    << "          acc <= HALF; y_valid <= 1'b1;\n";
  if (C > 1) {
    v << "        end else begin\n"
      << "          sx0 <= " << rotate("x0") << ";\n"
      << "          sx1 <= " << rotate("sx1") << ";\n"
      << "          sy1 <= " << rotate("sy1") << ";\n"
      << section.second("          sx2 <= " + rotate("sx2") +
                        ";\n          sy2 <= " + rotate("sy2") + ";\n")
      << "          acc <= "
      << (AR > AW - K ? "{{" + std::to_string(AR - (AW - K)) + "{sum[AW-1]}}, sum[AW-1:K]}"
                      : std::string("sum[AW-1:K]"))
      << ";\n";
  }
  v << "        end\n"
    << "      end\n"
    << "    end\n"
    << "  end\n";
  writeComment(v, "  // ", hdltext::kOutputInPlace);
  v << "  assign y_out = sy1[B-1:0];\n"
    << "endmodule\n\n";
}

// A section module, K bits a clock.
std::string verilogSection(const DaDatapath& path, const std::string& prefix, bool firstOrder,
                           Overflow overflow) {
  const SectionPlan section{path, prefix, firstOrder, overflow};
  std::ostringstream v;
  verilogSectionPorts(v, section);
  verilogSectionState(v, section);
  verilogDigitSum(v, section);
  verilogRounding(v, section);
  verilogSectionRegisters(v, section);
  return v.str();
}

std::string verilogRom(const DaCascade& cascade, const std::string& prefix, std::size_t index) {
  const DaSection& section = cascade.sections[index];
  const int W = cascade.wordLength;
  const std::vector<std::int64_t> words = memoryWords(section);
  const int addressBits = romAddressBits(section.firstOrder);
  std::ostringstream v;
  v << "// ROM of section " << index << ": " << words.size() << " words of " << W
    << " bits, two's complement.\n"
    << "module " << prefix << "_rom_s" << index << " (\n"
    << "  input  wire [" << addressBits - 1 << ":0] addr,\n"
    << "  output reg  signed [" << W - 1 << ":0] word\n"
    << ");\n"
    << "  always @* begin\n"
    << "    case (addr)\n";
  for (std::size_t a = 0; a < words.size(); ++a) {
    const std::int64_t word = words[a];
    v << "      " << addressBits << "'d" << a << ": word = " << W << "'h"
      << hexDigits(static_cast<std::uint64_t>(word), W) << ";  // " << word << "\n";
  }
  v << "      default: word = " << W << "'h" << hexDigits(0, W) << ";\n"
    << "    endcase\n"
    << "  end\n"
    << "endmodule\n\n";
  return v.str();
}

// Bits of a counter that runs from 0 to `last`.
int counterBits(int last) {
  int bits = 1;
  while ((1 << bits) <= last) ++bits;
  return bits;
}

// After the header comment of both files: no implicit nets, so that a
// misspelt name is an error rather than a new one-bit wire.
constexpr const char* kPreamble = "`default_nettype none\n`timescale 1ns / 1ps\n\n";

// The top's ports, its sizes and the nets between the stages: v_i, d_i is
// the handshake into section i (i = 0 the input register, i = count the
// last section's result).
void verilogTopPorts(std::ostream& v, const HdlPlan& plan) {
  const int B = plan.path.dataBits;
  const int C = plan.path.digits();
  const int phaseBits = counterBits(C - 1);
  v << "// The cascade with AXI4-Stream ports.\n"
    << "module " << plan.request.name << " (\n"
    << "  input  wire aclk,\n"
    << "  input  wire aresetn,  // synchronous, active low\n"
    << "  input  wire signed [" << B - 1 << ":0] s_axis_tdata,\n"
    << "  input  wire s_axis_tvalid,\n"
    << "  output wire s_axis_tready,\n"
    << "  output wire signed [" << B - 1 << ":0] m_axis_tdata,\n"
    << "  output wire m_axis_tvalid,\n"
    << "  input  wire m_axis_tready\n"
    << ");\n"
    << "  localparam B = " << B << ";  // data bits\n";
  if (C > 1) {
    v << "  localparam PB = " << phaseBits << ";  // bits of the frame's phase\n"
      << "  localparam [PB-1:0] BEFORE_LAST = " << phaseBits << "'d" << C - 2 << ";\n"
      << "  localparam [PB-1:0] ONE = " << phaseBits << "'d1;\n";
  }
  v << "\n";
  for (std::size_t i = 0; i <= plan.count; ++i) v << "  wire v" << i << ";\n";
  for (std::size_t i = 0; i <= plan.count; ++i) v << "  wire signed [B-1:0] d" << i << ";\n";
  v << "\n  reg out_valid;\n";
}

// A frame of C > 1 clocks: the phase counter, with `first` and `last` in
// registers of their own so that the sections' control comes from flip-flops,
// and the input register, whose ready is a register too.
void verilogFramedControl(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  // ", hdltext::kFrameSequencer);
  v << "  reg [PB-1:0] phase;\n"
    << "  reg first, last, waiting;\n"
    << "  wire start = first;\n"
    << "  wire finish = last;\n"
    << "  wire stays_full = out_valid && !m_axis_tready;\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      phase <= 0; first <= 1'b1; last <= 1'b0; waiting <= 1'b0;\n"
    << "    end else if (last) begin\n"
    << "      phase <= 0; last <= 1'b0;\n"
    << "      first <= !stays_full; waiting <= stays_full;\n"
    << "    end else if (waiting) begin\n"
    << "      if (!(v" << plan.count << " && out_valid)) begin\n"
    << "        first <= 1'b1; waiting <= 1'b0;\n"
    << "      end\n"
    << "    end else begin\n"
    << "      phase <= phase + ONE; first <= 1'b0; last <= phase == BEFORE_LAST;\n"
    << "    end\n"
    << "  end\n\n";
  writeComment(v, "  // ", hdltext::kFramedInputRegister);
  v << "  reg in_full, in_ready;\n"
    << "  reg signed [B-1:0] in_data;\n"
    << "  wire take = s_axis_tvalid && in_ready;\n"
    << "  wire full_next = take || (in_full && !start);\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      in_full <= 1'b0; in_ready <= 1'b0; in_data <= 0;\n"
    << "    end else begin\n"
    << "      if (take) in_data <= s_axis_tdata;\n"
    << "      in_full <= full_next;\n"
    << "      in_ready <= !full_next;\n"
    << "    end\n"
    << "  end\n"
    << "  assign s_axis_tready = in_ready;\n";
}

// A frame of one clock: no counter, and the input register's ready passes
// the output's back-pressure through logic, so a sample can move every clock.
void verilogOneClockControl(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  // ", hdltext::kOneClockFrame);
  v << "  wire start = !(v" << plan.count << " && out_valid && !m_axis_tready);\n"
    << "  wire first = 1'b1;\n"
    << "  wire finish = 1'b1;\n\n";
  writeComment(v, "  // ", hdltext::kOneClockInputRegister);
  v << "  reg in_full;\n"
    << "  reg signed [B-1:0] in_data;\n"
    << "  wire in_ready = !in_full || start;\n"
    << "  wire take = s_axis_tvalid && in_ready;\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      in_full <= 1'b0; in_data <= 0;\n"
    << "    end else begin\n"
    << "      if (take) in_data <= s_axis_tdata;\n"
    << "      in_full <= take || (in_full && !start);\n"
    << "    end\n"
    << "  end\n"
    << "  assign s_axis_tready = in_ready;\n";
}

// Every section with its K ROM copies, chained by the v_i, d_i nets.
void verilogSectionInstances(std::ostream& v, const HdlPlan& plan) {
  const int W = plan.path.wordLength;
  const int K = plan.path.bitsPerCycle;
  const std::string& name = plan.request.name;
  v << "  assign v0 = in_full;\n"
    << "  assign d0 = in_data;\n\n";
  for (std::size_t i = 0; i < plan.count; ++i) {
    bool first = plan.cascade.sections[i].firstOrder;
    const int addressBits = romAddressBits(first);
    v << "  wire [" << K * addressBits - 1 << ":0] addr" << i << ";\n"
      << "  wire [" << K * W - 1 << ":0] word" << i << ";\n";
    for (int t = 0; t < K; ++t) {
      v << "  " << name << "_rom_s" << i << " rom" << i << "_" << t << " (.addr(addr" << i << "["
        << (t + 1) * addressBits - 1 << ":" << t * addressBits << "]), .word(word" << i << "["
        << (t + 1) * W - 1 << ":" << t * W << "]));\n";
    }
    v << "  " << sectionUnitName(name, first) << " section" << i
      << " (.aclk(aclk), .aresetn(aresetn), .first(first), .start(start),\n"
      << "    .finish(finish), .x_valid(v" << i << "), .x_in(d" << i << "), .rom_addr(addr" << i
      << "), .rom_word(word" << i << "),\n"
      << "    .y_valid(v" << i + 1 << "), .y_out(d" << i + 1 << "));\n\n";
  }
}

// The output register, which makes m_axis_tvalid and m_axis_tdata come
// straight from flip-flops, and the end of the file.
void verilogOutputRegister(std::ostream& v, const HdlPlan& plan) {
  writeComment(v, "  // ", hdltext::kOutputRegister);
  v << "  reg signed [B-1:0] out_data;\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      out_valid <= 1'b0; out_data <= 0;\n"
    << "    end else if (start && v" << plan.count << ") begin\n"
    << "      out_valid <= 1'b1; out_data <= d" << plan.count << ";\n"
    << "    end else if (m_axis_tready) begin\n"
    << "      out_valid <= 1'b0;\n"
    << "    end\n"
    << "  end\n"
    << "  assign m_axis_tvalid = out_valid;\n"
    << "  assign m_axis_tdata = out_data;\n"
    << "endmodule\n\n"
    << "`default_nettype wire\n";
}

// The testbench's sizes: N vectors and the timing the header promises,
// which the steady pass checks to the clock.
void verilogBenchConstants(std::ostream& v, const HdlPlan& plan) {
  v << "module tb_" << plan.request.name << ";\n"
    << "  localparam B = " << plan.path.dataBits << ";\n"
    << "  localparam N = " << plan.request.input.size() << ";\n"
    << "  localparam CYCLES_PER_SAMPLE = " << plan.path.cyclesPerSample() << ";\n"
    << "  localparam LATENCY = " << plan.path.latency()
    << ";  // cycles in a steady stream, as the header states\n"
    << "  localparam TIMEOUT = 8 * CYCLES_PER_SAMPLE * (N + " << plan.path.sections + 2
    << ");  // cycles a pass may take\n"
    << "  localparam DRAIN = LATENCY + 2 * CYCLES_PER_SAMPLE;  // cycles watched after the "
       "last\n\n";
}

// The bench's signals and bookkeeping, the filter under test, the clock, and
// the tasks: a xorshift32 that the VHDL bench repeats step for step, so both
// languages see the same gaps and stalls, and a failure that ends the run.
void verilogBenchSetup(std::ostream& v, const HdlPlan& plan) {
  v << "  reg aclk = 1'b0;\n"
    << "  reg aresetn = 1'b0;\n"
    << "  reg [B-1:0] s_axis_tdata = 0;\n"
    << "  reg s_axis_tvalid = 1'b0, m_axis_tready = 1'b0;\n"
    << "  wire s_axis_tready, m_axis_tvalid;\n"
    << "  wire [B-1:0] m_axis_tdata;\n"
    << "  reg [B-1:0] stimulus [0:N-1];\n"
    << "  reg [B-1:0] expected [0:N-1];\n"
    << "  integer accepted_at [0:N-1];\n"
    << "  integer pass, sent, received, cycles, stop_at, last_out, gap, stall;\n"
    << "  reg steady, taken, held;\n"
    << "  reg [B-1:0] held_data;\n"
    << "  reg [31:0] rng;\n\n"
    << "  " << plan.request.name << " dut (.aclk(aclk), .aresetn(aresetn),\n"
    << "    .s_axis_tdata(s_axis_tdata), .s_axis_tvalid(s_axis_tvalid), "
       ".s_axis_tready(s_axis_tready),\n"
    << "    .m_axis_tdata(m_axis_tdata), .m_axis_tvalid(m_axis_tvalid), "
       ".m_axis_tready(m_axis_tready));\n\n"
    << "  always #5 aclk = ~aclk;\n\n"
    << "  // xorshift32: the same sequence in the VHDL testbench.\n"
    << "  task step_rng;\n"
    << "    begin\n"
    << "      rng = rng ^ (rng << 13);\n"
    << "      rng = rng ^ (rng >> 17);\n"
    << "      rng = rng ^ (rng << 5);\n"
    << "    end\n"
    << "  endtask\n\n"
    << "  task fail;\n"
    << "    begin\n"
    << "      $fatal(1);\n"
    << "    end\n"
    << "  endtask\n\n";
}

// The start of each of the two passes: the vectors read, the bookkeeping
// cleared and three clocks of reset, so the second pass starts from the
// same state as the first.
void verilogBenchPassStart(std::ostream& v) {
  writeComment(v, "  // ", hdltext::kEdges);
  v << "  initial begin\n"
    << "    $readmemh(\"vectors_in.hex\", stimulus);\n"
    << "    $readmemh(\"vectors_out.hex\", expected);\n"
    << "    rng = 32'h2545f491;\n"
    << "    for (pass = 0; pass < 2; pass = pass + 1) begin\n"
    << "      steady = pass == 1;\n"
    << "      aresetn = 1'b0; s_axis_tvalid = 1'b0; m_axis_tready = 1'b0;\n"
    << "      sent = 0; received = 0; cycles = 0; last_out = 0; gap = 0; stall = 0;\n"
    << "      taken = 1'b0; held = 1'b0; held_data = 0;\n"
    << "      stop_at = TIMEOUT;\n"
    << "      repeat (3) @(negedge aclk);\n"
    << "      aresetn = 1'b1;\n";
}

// The stimulus of one clock, set at the falling edge: the source offers the
// next word (with random gaps in the first pass; noise on the data while not
// valid, so that the filter cannot depend on it) and the sink's ready (random
// back-pressure in the first pass).
void verilogBenchStimulus(std::ostream& v) {
  v << "      while (cycles < stop_at) begin\n"
    << "        step_rng;\n";
  writeComment(v, "        // ", hdltext::kSource);
  v << "        if (!s_axis_tvalid || taken) begin\n"
    << "          if (gap > 0) gap = gap - 1;\n"
    << "          else if (!steady && rng[3:0] == 0) gap = rng[11:4] % (3 * CYCLES_PER_SAMPLE);\n"
    << "          s_axis_tvalid = sent < N && (steady || (gap == 0 && rng[12]));\n"
    << "          s_axis_tdata = s_axis_tvalid ? stimulus[sent] : rng[31:32-B];\n"
    << "        end\n";
  writeComment(v, "        // ", hdltext::kSink);
  v << "        if (stall > 0) stall = stall - 1;\n"
    << "        else if (!steady && rng[16:13] == 0) stall = rng[24:17] % (3 * "
       "CYCLES_PER_SAMPLE);\n"
    << "        m_axis_tready = steady || (stall == 0 && rng[25]);\n";
}

// The checks at the rising edge: a stalled output holds, no output beyond
// the N expected, every output equals the model's, and in the steady pass
// the latency and the spacing of the outputs.
void verilogBenchChecks(std::ostream& v) {
  v << "        @(posedge aclk);\n"
    << "        cycles = cycles + 1;\n"
    << "        taken = s_axis_tvalid && s_axis_tready;\n"
    << "        if (taken) begin\n"
    << "          accepted_at[sent] = cycles;\n"
    << "          sent = sent + 1;\n"
    << "        end\n"
    << "        if (held && (!m_axis_tvalid || m_axis_tdata !== held_data)) begin\n"
    << "          $display(\"HOLD at sample %0d: the output changed before it was taken\", "
       "received);\n"
    << "          fail;\n"
    << "        end\n"
    << "        if (m_axis_tvalid && received >= N) begin\n"
    << "          $display(\"MISMATCH: an output beyond the %0d expected\", N);\n"
    << "          fail;\n"
    << "        end\n"
    << "        if (m_axis_tvalid && m_axis_tready) begin\n"
    << "          if (m_axis_tdata !== expected[received]) begin\n"
    << "            $display(\"MISMATCH at sample %0d: m_axis_tdata = %0d, expected %0d\", "
       "received,\n"
    << "                     $signed(m_axis_tdata), $signed(expected[received]));\n"
    << "            fail;\n"
    << "          end\n"
    << "          if (steady && cycles - accepted_at[received] != LATENCY) begin\n"
    << "            $display(\"LATENCY at sample %0d: %0d cycles, not %0d\", received,\n"
    << "                     cycles - accepted_at[received], LATENCY);\n"
    << "            fail;\n"
    << "          end\n"
    << "          if (steady && received > 0 && cycles - last_out != CYCLES_PER_SAMPLE) begin\n"
    << "            $display(\"THROUGHPUT at sample %0d: %0d cycles after the last, not %0d\",\n"
    << "                     received, cycles - last_out, CYCLES_PER_SAMPLE);\n"
    << "            fail;\n"
    << "          end\n"
    << "          last_out = cycles;\n"
    << "          received = received + 1;\n"
    << "          if (received == N) stop_at = cycles + DRAIN;\n"
    << "        end\n"
    << "        held = m_axis_tvalid && !m_axis_tready;\n"
    << "        held_data = m_axis_tdata;\n"
    << "        @(negedge aclk);\n"
    << "      end\n";
}

// The end of a pass and of the run: every output must have come (else a
// timeout), and PASS with the count, the line the test scripts look for.
void verilogBenchSummary(std::ostream& v) {
  v << "      if (received < N) begin\n"
    << "        $display(\"TIMEOUT: %0d of %0d samples out after %0d cycles\", received, N, "
       "cycles);\n"
    << "        fail;\n"
    << "      end\n"
    << "    end\n"
    << "    $display(\"PASS %0d samples\", N);\n"
    << "    $finish;\n"
    << "  end\n"
    << "endmodule\n\n"
    << "`default_nettype wire\n";
}

}  // namespace

std::string verilogCascade(const DaCascade& cascade, const HdlRequest& request) {
  const HdlPlan plan = hdlPlan(cascade, request);
  std::ostringstream v;
  v << hdlHeader(cascade, request, "//") << "\n" << kPreamble;
  if (plan.anySecondOrder) v << verilogSection(plan.path, request.name, false, request.overflow);
  if (plan.anyFirstOrder) v << verilogSection(plan.path, request.name, true, request.overflow);
  for (std::size_t i = 0; i < plan.count; ++i) v << verilogRom(cascade, request.name, i);
  verilogTopPorts(v, plan);
  if (plan.path.digits() > 1) {
    verilogFramedControl(v, plan);
  } else {
    verilogOneClockControl(v, plan);
  }
  verilogSectionInstances(v, plan);
  verilogOutputRegister(v, plan);
  return v.str();
}

std::string verilogTestbench(const DaCascade& cascade, const HdlRequest& request) {
  const HdlPlan plan = hdlPlan(cascade, request);
  std::ostringstream v;
  v << hdlHeader(cascade, request, "//") << "//\n";
  writeComment(v, "// ", hdltext::kTestbenchSummary);
  v << "\n" << kPreamble;
  verilogBenchConstants(v, plan);
  verilogBenchSetup(v, plan);
  verilogBenchPassStart(v);
  verilogBenchStimulus(v);
  verilogBenchChecks(v);
  verilogBenchSummary(v);
  return v.str();
}

}  // namespace iir::hw
