// The cascade and its testbench in Verilog-2005.
#include <sstream>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// The local parameters every module of the datapath names its widths by.
std::string verilogSizes(const DaDatapath& path) {
  std::ostringstream v;
  v << "  localparam B = " << path.dataBits << ";  // data bits\n"
    << "  localparam W = " << path.wordLength << ";  // ROM word bits\n"
    << "  localparam ER = " << path.romIntegerBits
    << ";  // ROM integer bits: word R stands for R 2^(ER+1-W)\n"
    << "  localparam AW = " << path.accumulatorBits
    << ";  // accumulator bits: the exact sum and the rounding constant\n"
    << "  localparam SHIFT = W - 1 - ER;  // bits the rounding drops (" << path.shift << ")\n";
  return v.str();
}

// A section module: second order (five shift registers, 32-word ROM) or
// first order (three, 8 words). Both share the datapath's sizes.
std::string verilogSection(const DaDatapath& path, const std::string& prefix, bool firstOrder,
                           Overflow overflow) {
  const int B = path.dataBits;
  const int W = path.wordLength;
  std::ostringstream v;
  const std::string name = prefix + (firstOrder ? "_section1" : "_section2");
  const int addressBits = firstOrder ? 3 : 5;
  v << "// One " << (firstOrder ? "first" : "second")
    << "-order section; its ROM sits outside, addressed by rom_addr.\n"
    << "module " << name << " (\n"
    << "  input  wire aclk,\n"
    << "  input  wire aresetn,\n"
    << "  input  wire start,   // first cycle of a frame\n"
    << "  input  wire finish,  // last cycle of a frame\n"
    << "  input  wire x_valid,\n"
    << "  input  wire signed [" << B - 1 << ":0] x_in,\n"
    << "  output wire [" << addressBits - 1 << ":0] rom_addr,\n"
    << "  input  wire signed [" << W - 1 << ":0] rom_word,\n"
    << "  output reg  y_valid,\n"
    << "  output reg  signed [" << B - 1 << ":0] y_out\n"
    << ");\n"
    << verilogSizes(path);
  if (path.shift < 0) v << "  localparam TW = AW - SHIFT;  // the sum shifted left, exactly\n";
  v << "\n  // x(n), x(n-1), y(n-1)" << (firstOrder ? "" : ", x(n-2), y(n-2)")
    << ", shifted round most significant bit first:\n"
    << "  // after the B shifts of a frame each word is back in place, so these\n"
    << "  // registers are also the difference equation's state.\n"
    << "  reg [B-1:0] sx0, sx1, sy1;\n";
  if (!firstOrder) v << "  reg [B-1:0] sx2, sy2;\n";
  v << "  reg busy;\n"
    << "  reg signed [AW-1:0] acc;\n\n"
    << "  // Bit j of the words addresses the ROM; in the first cycle x(n) comes\n"
    << "  // straight from the (registered) input.\n"
    << "  wire bx0 = start ? x_in[B-1] : sx0[B-1];\n";
  if (firstOrder) {
    v << "  assign rom_addr = {sy1[B-1], sx1[B-1], bx0};\n";
  } else {
    v << "  assign rom_addr = {sy2[B-1], sy1[B-1], sx2[B-1], sx1[B-1], bx0};\n";
  }
  v << "  wire signed [AW-1:0] term = {{(AW-W){rom_word[W-1]}}, rom_word};  // sign-extended\n\n";
  const char* width = path.shift < 0 ? "TW" : "AW";
  if (path.shift > 0) {
    v << "  // Round half up: floor((acc + 2^(SHIFT-1)) / 2^SHIFT) is acc shifted right\n"
      << "  // arithmetically by SHIFT plus its bit SHIFT-1.\n"
      << "  wire signed [AW-1:0] rounded = (acc >>> SHIFT) + $signed({{(AW-1){1'b0}}, "
         "acc[SHIFT-1]});\n";
  } else if (path.shift == 0) {
    v << "  // SHIFT = 0: the sum is already in units of the output's step.\n"
      << "  wire signed [AW-1:0] rounded = acc;\n";
  } else {
    v << "  // SHIFT < 0: the output's step is finer than the sum's; exact.\n"
      << "  wire signed [TW-1:0] rounded = {acc, " << -path.shift << "'b0};\n";
  }
  if (overflow == Overflow::Saturate) {
    v << "  // It fits B bits when every bit from B-1 up repeats the sign; else saturate.\n"
      << "  localparam [B-1:0] MOST_NEGATIVE = " << B << "'h" << hexPowerOfTwo(B - 1, B) << ";\n"
      << "  localparam [B-1:0] MOST_POSITIVE = " << B << "'h"
      << hexDigits((std::uint64_t{1} << (B - 1)) - 1, B) << ";\n"
      << "  wire fits = &rounded[" << width << "-1:B-1] | ~|rounded[" << width << "-1:B-1];\n"
      << "  wire [B-1:0] y_next = fits ? rounded[B-1:0]\n"
      << "                      : rounded[" << width << "-1] ? MOST_NEGATIVE : MOST_POSITIVE;\n\n";
  } else {
    v << "  // Wrap: keep the low B bits; the linter is told the others go unused.\n"
      << "  wire [B-1:0] y_next = rounded[B-1:0];\n"
      << "  wire unused_high_bits = |rounded[" << width << "-1:B];\n\n";
  }
  auto second = [&](const std::string& text) { return firstOrder ? std::string() : text; };
  auto rotate = [](const std::string& r) { return r + " <= {" + r + "[B-2:0], " + r + "[B-1]};"; };
  v << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      sx0 <= 0; sx1 <= 0; sy1 <= 0;" << second(" sx2 <= 0; sy2 <= 0;") << "\n"
    << "      busy <= 1'b0; acc <= 0; y_valid <= 1'b0; y_out <= 0;\n"
    << "    end else if (start) begin\n"
    << "      y_valid <= 1'b0;\n"
    << "      busy <= x_valid;\n"
    << "      if (x_valid) begin\n"
    << "        acc <= -term;  // the sign bits weigh -1\n"
    << "        sx0 <= {x_in[B-2:0], x_in[B-1]};\n"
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

std::string verilogRom(const DaCascade& cascade, const std::string& prefix, std::size_t index) {
  const DaSection& section = cascade.sections[index];
  const int W = cascade.wordLength;
  const std::vector<std::int64_t> words = memoryWords(section);
  const int addressBits = section.firstOrder ? 3 : 5;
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

}  // namespace

std::string verilogCascade(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const int B = path.dataBits;
  const int W = path.wordLength;
  const int phaseBits = counterBits(B + 1);
  const std::string& name = request.name;
  bool anyFirst = false, anySecond = false;
  for (const DaSection& s : cascade.sections) (s.firstOrder ? anyFirst : anySecond) = true;

  std::ostringstream v;
  v << hdlHeader(cascade, request, "//") << "\n`default_nettype none\n`timescale 1ns / 1ps\n\n";
  if (anySecond) v << verilogSection(path, name, false, request.overflow);
  if (anyFirst) v << verilogSection(path, name, true, request.overflow);
  for (std::size_t i = 0; i < cascade.sections.size(); ++i) v << verilogRom(cascade, name, i);

  const std::size_t count = cascade.sections.size();
  v << "// The cascade with AXI4-Stream ports.\n"
    << "module " << name << " (\n"
    << "  input  wire aclk,\n"
    << "  input  wire aresetn,  // synchronous, active low\n"
    << "  input  wire signed [" << B - 1 << ":0] s_axis_tdata,\n"
    << "  input  wire s_axis_tvalid,\n"
    << "  output wire s_axis_tready,\n"
    << "  output wire signed [" << B - 1 << ":0] m_axis_tdata,\n"
    << "  output wire m_axis_tvalid,\n"
    << "  input  wire m_axis_tready\n"
    << ");\n"
    << "  localparam B = " << B << ";  // data bits\n"
    << "  localparam PB = " << phaseBits << ";  // bits of the frame's phase\n"
    << "  localparam [PB-1:0] LAST_PHASE = " << phaseBits << "'d" << B << ";\n"
    << "  localparam [PB-1:0] WAIT_PHASE = " << phaseBits << "'d" << B + 1 << ";\n"
    << "  localparam [PB-1:0] ONE = " << phaseBits << "'d1;\n\n";
  for (std::size_t i = 0; i <= count; ++i) v << "  wire v" << i << ";\n";
  for (std::size_t i = 0; i <= count; ++i) v << "  wire signed [B-1:0] d" << i << ";\n";
  v << "\n"
    << "  // The frame: phase 0 loads, 1 .. B-1 accumulate, B rounds. The next frame\n"
    << "  // starts at once unless the output register is still full; then the\n"
    << "  // sections wait with their state in WAIT_PHASE until the register can take\n"
    << "  // the last section's result (or there is none).\n"
    << "  reg [PB-1:0] phase;\n"
    << "  reg out_valid;\n"
    << "  wire start = phase == 0;\n"
    << "  wire finish = phase == LAST_PHASE;\n"
    << "  wire waiting = phase == WAIT_PHASE;\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) phase <= 0;\n"
    << "    else if (finish) phase <= out_valid ? WAIT_PHASE : 0;\n"
    << "    else if (!waiting) phase <= phase + ONE;\n"
    << "    else if (!(v" << count << " && out_valid)) phase <= 0;\n"
    << "  end\n\n"
    << "  // The input register: it takes a sample whenever it is empty and hands it\n"
    << "  // to the first section when a frame starts. Its ready is a register too.\n"
    << "  reg in_full, in_ready;\n"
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
    << "  assign s_axis_tready = in_ready;\n"
    << "  assign v0 = in_full;\n"
    << "  assign d0 = in_data;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    bool first = cascade.sections[i].firstOrder;
    v << "  wire [" << (first ? 2 : 4) << ":0] addr" << i << ";\n"
      << "  wire signed [" << W - 1 << ":0] word" << i << ";\n"
      << "  " << name << "_rom_s" << i << " rom" << i << " (.addr(addr" << i << "), .word(word" << i
      << "));\n"
      << "  " << name << (first ? "_section1" : "_section2") << " section" << i
      << " (.aclk(aclk), .aresetn(aresetn), .start(start), .finish(finish),\n"
      << "    .x_valid(v" << i << "), .x_in(d" << i << "), .rom_addr(addr" << i
      << "), .rom_word(word" << i << "),\n"
      << "    .y_valid(v" << i + 1 << "), .y_out(d" << i + 1 << "));\n\n";
  }
  v << "  // The output register: it takes the last section's result when a frame\n"
    << "  // starts and holds it until the sink is ready.\n"
    << "  reg signed [B-1:0] out_data;\n"
    << "  always @(posedge aclk) begin\n"
    << "    if (!aresetn) begin\n"
    << "      out_valid <= 1'b0; out_data <= 0;\n"
    << "    end else if (start && v" << count << ") begin\n"
    << "      out_valid <= 1'b1; out_data <= d" << count << ";\n"
    << "    end else if (m_axis_tready) begin\n"
    << "      out_valid <= 1'b0;\n"
    << "    end\n"
    << "  end\n"
    << "  assign m_axis_tvalid = out_valid;\n"
    << "  assign m_axis_tdata = out_data;\n"
    << "endmodule\n\n"
    << "`default_nettype wire\n";
  return v.str();
}

std::string verilogTestbench(const DaCascade& cascade, const HdlRequest& request) {
  DaDatapath path = daDatapath(cascade, request.dataBits);
  const int B = path.dataBits;
  const std::size_t N = request.input.size();
  const std::string& name = request.name;
  std::ostringstream v;
  v << hdlHeader(cascade, request, "//")
    << "//\n// Testbench: streams vectors_in.hex twice, first with random gaps at the\n"
    << "// input and random back-pressure at the output (a fixed seed), then as a\n"
    << "// steady stream; compares every output with vectors_out.hex (the bit-true\n"
    << "// model's) and counts them, checks that a stalled output holds, and in the\n"
    << "// steady stream the latency and the cycles per sample. Prints PASS <n>\n"
    << "// samples or the first difference, and fails.\n\n"
    << "`default_nettype none\n"
    << "`timescale 1ns / 1ps\n\n"
    << "module tb_" << name << ";\n"
    << "  localparam B = " << B << ";\n"
    << "  localparam N = " << N << ";\n"
    << "  localparam CYCLES_PER_SAMPLE = " << path.cyclesPerSample() << ";\n"
    << "  localparam LATENCY = " << path.latency()
    << ";  // cycles in a steady stream, as the header states\n"
    << "  localparam TIMEOUT = 8 * CYCLES_PER_SAMPLE * (N + " << path.sections + 2
    << ");  // cycles a pass may take\n"
    << "  localparam DRAIN = LATENCY + 2 * CYCLES_PER_SAMPLE;  // cycles watched after the last\n\n"
    << "  reg aclk = 1'b0;\n"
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
    << "  " << name << " dut (.aclk(aclk), .aresetn(aresetn),\n"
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
    << "  endtask\n\n"
    << "  // Inputs change on the falling edge; the rising edge is watched.\n"
    << "  initial begin\n"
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
    << "      aresetn = 1'b1;\n"
    << "      while (cycles < stop_at) begin\n"
    << "        step_rng;\n"
    << "        // A word on offer stays until taken; then maybe a gap, of one cycle\n"
    << "        // or now and then up to three frames.\n"
    << "        if (!s_axis_tvalid || taken) begin\n"
    << "          if (gap > 0) gap = gap - 1;\n"
    << "          else if (!steady && rng[3:0] == 0) gap = rng[11:4] % (3 * CYCLES_PER_SAMPLE);\n"
    << "          s_axis_tvalid = sent < N && (steady || (gap == 0 && rng[12]));\n"
    << "          s_axis_tdata = s_axis_tvalid ? stimulus[sent] : rng[31:32-B];\n"
    << "        end\n"
    << "        // The sink: ready half the time, now and then not for up to three frames.\n"
    << "        if (stall > 0) stall = stall - 1;\n"
    << "        else if (!steady && rng[16:13] == 0) stall = rng[24:17] % (3 * "
       "CYCLES_PER_SAMPLE);\n"
    << "        m_axis_tready = steady || (stall == 0 && rng[25]);\n"
    << "        @(posedge aclk);\n"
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
    << "      end\n"
    << "      if (received < N) begin\n"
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
  return v.str();
}

}  // namespace iir::hw
