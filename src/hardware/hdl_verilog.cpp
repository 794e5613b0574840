// The cascade and its testbench in Verilog-2005.
#include <sstream>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// A section module: second order (five shift registers, 32-word ROM) or
// first order (three, 8 words). Both share the datapath's sizes.
std::string verilogSection(const DaDatapath& path, bool firstOrder, Overflow overflow) {
  const int B = path.dataBits;
  const int W = path.wordLength;
  const int AW = path.accumulatorBits;
  const int TW = path.roundedBits;
  std::ostringstream v;
  const std::string name = firstOrder ? "iir_da_section1" : "iir_da_section2";
  const int addressBits = firstOrder ? 3 : 5;
  v << "// One " << (firstOrder ? "first" : "second")
    << "-order section; its ROM sits outside, addressed by rom_addr.\n"
    << "module " << name << " (\n"
    << "  input  wire clk,\n"
    << "  input  wire rst,\n"
    << "  input  wire start,   // first cycle of a frame\n"
    << "  input  wire finish,  // last cycle of a frame\n"
    << "  input  wire x_valid,\n"
    << "  input  wire signed [" << B - 1 << ":0] x_in,\n"
    << "  output wire [" << addressBits - 1 << ":0] rom_addr,\n"
    << "  input  wire signed [" << W - 1 << ":0] rom_word,\n"
    << "  output reg  y_valid,\n"
    << "  output reg  signed [" << B - 1 << ":0] y_out\n"
    << ");\n"
    << "  // x(n), x(n-1), y(n-1)" << (firstOrder ? "" : ", x(n-2), y(n-2)")
    << ", shifted round most significant bit first:\n"
    << "  // after the B shifts of a frame each word is back in place, so these\n"
    << "  // registers are also the difference equation's state.\n"
    << "  reg [" << B - 1 << ":0] sx0, sx1, sy1;\n";
  if (!firstOrder) v << "  reg [" << B - 1 << ":0] sx2, sy2;\n";
  v << "  reg busy;\n"
    << "  reg signed [" << AW - 1 << ":0] acc;\n\n"
    << "  // Bit j of the words addresses the ROM; in the first cycle x(n) comes\n"
    << "  // straight from the input.\n"
    << "  wire bx0 = start ? x_in[" << B - 1 << "] : sx0[" << B - 1 << "];\n";
  if (firstOrder) {
    v << "  assign rom_addr = {sy1[" << B - 1 << "], sx1[" << B - 1 << "], bx0};\n";
  } else {
    v << "  assign rom_addr = {sy2[" << B - 1 << "], sy1[" << B - 1 << "], sx2[" << B - 1
      << "], sx1[" << B - 1 << "], bx0};\n";
  }
  v << "  wire signed [" << AW - 1 << ":0] term = rom_word;  // sign-extended\n\n";
  if (path.shift > 0) {
    v << "  // Round half up: add 2^(SHIFT-1), shift right arithmetically by SHIFT = " << path.shift
      << ".\n"
      << "  wire signed [" << TW - 1 << ":0] rounded = (acc + " << AW << "'sh"
      << hexPowerOfTwo(path.shift - 1, AW) << ") >>> " << path.shift << ";\n";
  } else if (path.shift == 0) {
    v << "  // SHIFT = 0: the sum is already in units of the output's step.\n"
      << "  wire signed [" << TW - 1 << ":0] rounded = acc;\n";
  } else {
    v << "  // SHIFT = " << path.shift << ": the output's step is finer than the sum's; exact.\n"
      << "  wire signed [" << TW - 1 << ":0] rounded = acc <<< " << -path.shift << ";\n";
  }
  if (overflow == Overflow::Saturate) {
    v << "  // It fits B bits when every bit above bit B-1 repeats the sign; else saturate.\n"
      << "  wire fits = rounded == {{" << TW - B << "{rounded[" << B - 1 << "]}}, rounded[" << B - 1
      << ":0]};\n"
      << "  wire [" << B - 1 << ":0] y_next = fits ? rounded[" << B - 1 << ":0]\n"
      << "                      : rounded[" << TW - 1 << "] ? " << B << "'h"
      << hexPowerOfTwo(B - 1, B) << " : " << B << "'h"
      << hexDigits((std::uint64_t{1} << (B - 1)) - 1, B) << ";\n\n";
  } else {
    v << "  // Wrap: keep the low B bits.\n"
      << "  wire [" << B - 1 << ":0] y_next = rounded[" << B - 1 << ":0];\n\n";
  }
  auto second = [&](const std::string& text) { return firstOrder ? std::string() : text; };
  auto rotate = [&](const std::string& r) {
    return r + " <= {" + r + "[" + std::to_string(B - 2) + ":0], " + r + "[" +
           std::to_string(B - 1) + "]};";
  };
  v << "  always @(posedge clk) begin\n"
    << "    if (rst) begin\n"
    << "      sx0 <= 0; sx1 <= 0; sy1 <= 0;" << second(" sx2 <= 0; sy2 <= 0;") << "\n"
    << "      busy <= 1'b0; acc <= 0; y_valid <= 1'b0; y_out <= 0;\n"
    << "    end else if (start) begin\n"
    << "      y_valid <= 1'b0;\n"
    << "      busy <= x_valid;\n"
    << "      if (x_valid) begin\n"
    << "        acc <= -term;  // the sign bits weigh -1\n"
    << "        sx0 <= {x_in[" << B - 2 << ":0], x_in[" << B - 1 << "]};\n"
    << "        " << rotate("sx1") << "\n        " << rotate("sy1") << "\n"
    << second("        " + rotate("sx2") + "\n        " + rotate("sy2") + "\n") << "      end\n"
    << "    end else if (busy) begin\n"
    << "      if (finish) begin\n"
    << "        // The words are back in place: x(n) and y(n) move into the state.\n"
    << "        sx1 <= sx0; sy1 <= y_next;" << second(" sx2 <= sx1; sy2 <= sy1;") << "\n"
    << "        y_out <= y_next;\n"
    << "        y_valid <= 1'b1; busy <= 1'b0;\n"
    << "      end else begin\n"
    << "        acc <= (acc <<< 1) + term;\n"
    << "        " << rotate("sx0") << "\n        " << rotate("sx1") << "\n        " << rotate("sy1")
    << "\n"
    << second("        " + rotate("sx2") + "\n        " + rotate("sy2") + "\n") << "      end\n"
    << "    end\n"
    << "  end\n"
    << "endmodule\n\n";
  return v.str();
}

std::string verilogRom(const DaCascade& cascade, std::size_t index) {
  const DaSection& section = cascade.sections[index];
  const int W = cascade.wordLength;
  const std::vector<std::int64_t> words = memoryWords(section);
  const int addressBits = section.firstOrder ? 3 : 5;
  std::ostringstream v;
  v << "// ROM of section " << index << ": " << words.size() << " words of " << W
    << " bits, two's complement.\n"
    << "module iir_da_rom_s" << index << " (\n"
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

}  // namespace

std::string verilogCascade(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const int B = path.dataBits;
  const int W = path.wordLength;
  int phaseBits = 1;
  while ((1 << phaseBits) <= B) ++phaseBits;
  bool anyFirst = false, anySecond = false;
  for (const DaSection& s : cascade.sections) (s.firstOrder ? anyFirst : anySecond) = true;

  std::ostringstream v;
  v << hdlHeader(cascade, request, "//") << "\n`timescale 1ns / 1ps\n\n";
  if (anySecond) v << verilogSection(path, false, request.overflow);
  if (anyFirst) v << verilogSection(path, true, request.overflow);
  for (std::size_t i = 0; i < cascade.sections.size(); ++i) v << verilogRom(cascade, i);

  v << "module iir_da_cascade (\n"
    << "  input  wire clk,\n"
    << "  input  wire rst,\n"
    << "  input  wire in_valid,\n"
    << "  output wire in_ready,\n"
    << "  input  wire signed [" << B - 1 << ":0] in_data,\n"
    << "  output wire out_valid,\n"
    << "  output wire signed [" << B - 1 << ":0] out_data\n"
    << ");\n"
    << "  // The frame: phase 0 loads, 1.." << B - 1 << " accumulate, " << B << " rounds.\n"
    << "  reg [" << phaseBits - 1 << ":0] phase;\n"
    << "  wire start = phase == " << phaseBits << "'d0;\n"
    << "  wire finish = phase == " << phaseBits << "'d" << B << ";\n"
    << "  always @(posedge clk) begin\n"
    << "    if (rst || finish) phase <= 0;\n"
    << "    else phase <= phase + 1'b1;\n"
    << "  end\n"
    << "  assign in_ready = start & ~rst;\n\n";
  const std::size_t count = cascade.sections.size();
  for (std::size_t i = 0; i <= count; ++i) {
    v << "  wire v" << i << ";\n"
      << "  wire signed [" << B - 1 << ":0] d" << i << ";\n";
  }
  v << "  assign v0 = in_valid & in_ready;\n"
    << "  assign d0 = in_data;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    bool first = cascade.sections[i].firstOrder;
    v << "  wire [" << (first ? 2 : 4) << ":0] addr" << i << ";\n"
      << "  wire signed [" << W - 1 << ":0] word" << i << ";\n"
      << "  iir_da_rom_s" << i << " rom" << i << " (.addr(addr" << i << "), .word(word" << i
      << "));\n"
      << "  " << (first ? "iir_da_section1" : "iir_da_section2") << " section" << i
      << " (.clk(clk), .rst(rst), .start(start), .finish(finish),\n"
      << "    .x_valid(v" << i << "), .x_in(d" << i << "), .rom_addr(addr" << i
      << "), .rom_word(word" << i << "),\n"
      << "    .y_valid(v" << i + 1 << "), .y_out(d" << i + 1 << "));\n\n";
  }
  v << "  assign out_valid = v" << count << ";\n"
    << "  assign out_data = d" << count << ";\n"
    << "endmodule\n";
  return v.str();
}

std::string verilogTestbench(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const int B = path.dataBits;
  const std::size_t N = request.input.size();
  // Every sample takes one frame to enter; the last one needs the latency more.
  // Every sample takes a frame to enter, every fifth one a frame more (a gap),
  // and the last one needs the latency more.
  const std::size_t timeout = (N + N / 5 + 2) * path.cyclesPerSample() + path.latency() + 16;
  std::ostringstream v;
  v << hdlHeader(cascade, request, "//")
    << "//\n// Testbench: feeds vectors_in.hex, compares every output with vectors_out.hex\n"
    << "// (the bit-true model's) and checks the latency; prints PASS <n> samples or\n"
    << "// the first mismatch.\n\n"
    << "`timescale 1ns / 1ps\n\n"
    << "module tb_iir_da_cascade;\n"
    << "  localparam B = " << B << ";\n"
    << "  localparam N = " << N << ";\n"
    << "  localparam TIMEOUT = " << timeout << ";  // cycles\n"
    << "  localparam LATENCY = " << path.latency() << ";  // cycles, as the header states\n\n"
    << "  reg clk = 1'b0;\n"
    << "  reg rst = 1'b1;\n"
    << "  reg in_valid = 1'b0;\n"
    << "  reg [B-1:0] in_data = 0;\n"
    << "  wire in_ready, out_valid;\n"
    << "  wire [B-1:0] out_data;\n"
    << "  reg [B-1:0] stimulus [0:N-1];\n"
    << "  reg [B-1:0] expected [0:N-1];\n"
    << "  integer sent = 0, received = 0, cycles = 0;\n"
    << "  integer accepted_at [0:N-1];\n\n"
    << "  iir_da_cascade dut (.clk(clk), .rst(rst), .in_valid(in_valid), .in_ready(in_ready),\n"
    << "                      .in_data(in_data), .out_valid(out_valid), .out_data(out_data));\n\n"
    << "  always #5 clk = ~clk;\n\n"
    << "  initial begin\n"
    << "    $readmemh(\"vectors_in.hex\", stimulus);\n"
    << "    $readmemh(\"vectors_out.hex\", expected);\n"
    << "    repeat (3) @(negedge clk);\n"
    << "    rst = 1'b0;\n"
    << "  end\n\n"
    << "  // Inputs change on the falling edge and are taken on the rising one. Every\n"
    << "  // fifth sample is held back for one frame, so that empty frames pass too.\n"
    << "  reg gap_passed = 1'b0;\n"
    << "  always @(negedge clk) begin\n"
    << "    in_valid = !rst && sent < N && (sent % 5 != 4 || gap_passed);\n"
    << "    in_data = sent < N ? stimulus[sent] : 0;\n"
    << "  end\n\n"
    << "  always @(posedge clk) begin\n"
    << "    cycles = cycles + 1;\n"
    << "    if (!rst && in_ready && !in_valid && sent < N) gap_passed = 1'b1;\n"
    << "    if (!rst && in_valid && in_ready) begin\n"
    << "      accepted_at[sent] = cycles;\n"
    << "      sent = sent + 1;\n"
    << "      gap_passed = 1'b0;\n"
    << "    end\n"
    << "    if (!rst && out_valid) begin\n"
    << "      if (received >= N) begin\n"
    << "        $display(\"MISMATCH: an output beyond the %0d expected\", N);\n"
    << "        $fatal(1);\n"
    << "      end\n"
    << "      if (out_data !== expected[received]) begin\n"
    << "        $display(\"MISMATCH at sample %0d: out_data = %0d, expected %0d\", received,\n"
    << "                 $signed(out_data), $signed(expected[received]));\n"
    << "        $fatal(1);\n"
    << "      end\n"
    << "      if (cycles - accepted_at[received] != LATENCY) begin\n"
    << "        $display(\"LATENCY at sample %0d: %0d cycles, not %0d\", received,\n"
    << "                 cycles - accepted_at[received], LATENCY);\n"
    << "        $fatal(1);\n"
    << "      end\n"
    << "      received = received + 1;\n"
    << "      if (received == N) begin\n"
    << "        $display(\"PASS %0d samples\", N);\n"
    << "        $finish;\n"
    << "      end\n"
    << "    end\n"
    << "    if (cycles > TIMEOUT) begin\n"
    << "      $display(\"TIMEOUT: %0d of %0d samples out after %0d cycles\", received, N, "
       "cycles);\n"
    << "      $fatal(1);\n"
    << "    end\n"
    << "  end\n"
    << "endmodule\n";
  return v.str();
}

}  // namespace iir::hw
