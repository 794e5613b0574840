// The generated hardware against the bit-true model, in the real simulators:
// every design of the table runs in Icarus Verilog, a representative subset
// also in GHDL, and the testbench must print PASS for the model's vectors.
#include <numeric>

#include "hardware/da_cascade.hpp"
#include "hardware/signals.hpp"
#include "hdl/hdl_support.hpp"

namespace iir {
namespace hw {
void PrintTo(HdlLanguage language, std::ostream* os) {
  *os << (language == HdlLanguage::Verilog ? "Verilog" : "VHDL");
}
}  // namespace hw
namespace {

using hdltest::runTestbench;
using hdltest::ScratchDir;
using hw::Overflow;

enum class Reaches {
  Nothing,
  FirstOrderSection,  // the last section is of first order
  Overflow,           // some section saturates or wraps
  WideWords,          // accumulator and literals beyond 64 bits
  NoRounding,         // SHIFT = W − 1 − Er ≤ 0: the sum is shifted left, exactly
};

struct HdlCase {
  const char* name;
  Approximation approximation;
  FilterType type;
  int wordLength;
  int dataBits;
  Overflow overflow;
  const char* signal;
  double amplitude;
  bool vhdl;  // also simulated in GHDL (its elaboration is the slow part)
  Reaches reaches = Reaches::Nothing;
  // A specification of its own instead of the type's table edges, Ap 1, Aa 40.
  Edges edges{};
  Real aa = 40;
};

void PrintTo(const HdlCase& c, std::ostream* os) { *os << c.name; }

constexpr Approximation kB = Approximation::Butterworth;
constexpr Approximation kC = Approximation::Chebyshev;
constexpr Approximation kE = Approximation::Elliptic;
constexpr Overflow kSat = Overflow::Saturate;
constexpr Overflow kWrap = Overflow::Wrap;

// Every approximation and type; B of 8, 16, 24 and W of 12, 24 spread over
// them; first-order last sections; saturation and wrap reached; the widest
// words (literals and accumulators beyond 64 bits) and a ROM word so short
// that the sum needs no rounding (SHIFT = W − 1 − Er ≤ 0).
const HdlCase kCases[] = {
    {"butterworth_lowpass", kB, FilterType::LowPass, 12, 8, kSat, "sine:0.1", 0.9, true},
    {"butterworth_highpass", kB, FilterType::HighPass, 24, 16, kSat, "sine:0.7", 0.9, false},
    {"butterworth_bandpass", kB, FilterType::BandPass, 12, 24, kSat, "sine:0.4", 0.9, false},
    {"butterworth_bandstop", kB, FilterType::BandStop, 24, 8, kWrap, "sine:0.9", 0.9, false},
    {"chebyshev_lowpass", kC, FilterType::LowPass, 24, 24, kSat, "impulse", 1, false},
    {"chebyshev_highpass", kC, FilterType::HighPass, 12, 16, kSat, "sine:0.8", 0.9, false},
    {"chebyshev_bandpass", kC, FilterType::BandPass, 24, 24, kSat, "sine:0.4", 0.9, true},
    {"chebyshev_bandstop", kC, FilterType::BandStop, 12, 8, kSat, "impulse", 1, false},
    {"elliptic_lowpass", kE, FilterType::LowPass, 12, 16, kSat, "sine:0.15", 0.9, false},
    {"elliptic_highpass", kE, FilterType::HighPass, 24, 8, kSat, "step", 0.5, false},
    {"elliptic_bandpass", kE, FilterType::BandPass, 12, 16, kWrap, "sine:0.4", 0.5, false},
    {"elliptic_bandstop", kE, FilterType::BandStop, 24, 24, kSat, "sine:0.5", 0.9, true},
    {"elliptic_first_order_last",
     kE,
     FilterType::LowPass,
     16,
     16,
     kSat,
     "sine:0.1",
     0.9,
     true,
     Reaches::FirstOrderSection,
     {0.35L, 0, 0.2L, 0},
     30},
    {"chebyshev_first_order_last",
     kC,
     FilterType::LowPass,
     12,
     8,
     kWrap,
     "step",
     1,
     false,
     Reaches::FirstOrderSection,
     {0.3L, 0, 0.2L, 0},
     30},
    {"saturation_reached", kC, FilterType::LowPass, 16, 16, kSat, "step", 1, true,
     Reaches::Overflow},
    {"wrap_reached", kC, FilterType::LowPass, 16, 16, kWrap, "step", 1, true, Reaches::Overflow},
    {"widest_words", kE, FilterType::BandPass, 63, 32, kWrap, "sine:0.4", 1, true,
     Reaches::WideWords},
    {"rom_word_of_3_bits", kE, FilterType::BandPass, 3, 8, kSat, "sine:0.4", 0.9, false,
     Reaches::NoRounding},
};

struct Generated {
  hw::DaCascade cascade;
  hw::HdlRequest request;
  std::vector<std::uint64_t> overflows;
};

Generated generate(const HdlCase& c, hw::HdlLanguage language) {
  Edges edges = c.edges[kFa1] != 0 ? c.edges : hdltest::edgesOf(c.type);
  FilterRecord record = hdltest::designed(c.approximation, c.type, edges, 1, c.aa, c.wordLength);
  EXPECT_FALSE(record.refused());
  Generated g;
  g.cascade = hw::daCascade(record);
  EXPECT_EQ(hw::hdlRefusal(g.cascade, c.dataBits), "");
  hw::SignalRequest signal;
  signal.signal = c.signal;
  signal.amplitude = c.amplitude;
  signal.samples = 64;
  signal.zeros = 16;
  hw::Signal codes = hw::makeSignal(signal, c.dataBits);
  EXPECT_EQ(codes.error, hw::SignalError::None) << codes.message;
  g.request.language = language;
  g.request.name = c.name;  // every case under its own name
  g.request.dataBits = c.dataBits;
  g.request.overflow = c.overflow;
  g.request.description = c.name;
  g.request.input = codes.codes;
  hw::SimulationResult model = hw::simulate(g.cascade, g.request.input, c.dataBits, c.overflow);
  g.request.expected = model.output;
  g.overflows = model.overflows;
  return g;
}

// The case proves what it is in the table for.
void expectReached(const HdlCase& c, const Generated& g) {
  switch (c.reaches) {
    case Reaches::Nothing:
      break;
    case Reaches::FirstOrderSection:
      EXPECT_TRUE(g.cascade.sections.back().firstOrder);
      break;
    case Reaches::Overflow:
      EXPECT_GT(std::accumulate(g.overflows.begin(), g.overflows.end(), std::uint64_t{0}), 0u);
      break;
    case Reaches::WideWords:
      EXPECT_GT(hw::daDatapath(g.cascade, c.dataBits).accumulatorBits, 64);
      break;
    case Reaches::NoRounding:
      EXPECT_LE(hw::daDatapath(g.cascade, c.dataBits).shift, 0);
      break;
  }
}

std::string passLine(const Generated& g) {
  return "PASS " + std::to_string(g.request.input.size()) + " samples";
}

class VerilogSimulation : public ::testing::TestWithParam<HdlCase> {};
class VhdlSimulation : public ::testing::TestWithParam<HdlCase> {};

// The design `name` in dir through the language's linter: Verilator with every
// warning, or GHDL's analysis with every warning (the testbench's too).
hdltest::ToolRun lint(hw::HdlLanguage language, const std::filesystem::path& dir,
                      const std::string& name) {
  if (language == hw::HdlLanguage::Verilog) {
    return hdltest::runIn(dir, "verilator --lint-only -Wall -Wno-DECLFILENAME --top-module " +
                                   name + " " + name + ".v");
  }
  return hdltest::runIn(dir, "ghdl -a --std=08 --workdir=. " + std::string(hdltest::kGhdlWarnings) +
                                 " " + name + ".vhd tb_" + name + ".vhd");
}

// The case generated in `language` proves what it is in the table for, lints
// without a single warning, and its testbench passes in the simulator.
void expectTestbenchPasses(const HdlCase& c, hw::HdlLanguage language) {
  Generated g = generate(c, language);
  expectReached(c, g);
  ScratchDir dir;
  hdltest::writeFiles(dir.path(), hw::generateHdl(g.cascade, g.request));
  hdltest::ToolRun linted = lint(language, dir.path(), c.name);
  EXPECT_EQ(linted.exitCode, 0) << linted.output;
  EXPECT_EQ(linted.output, "");
  hdltest::ToolRun run = runTestbench(language, dir.path(), c.name);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(passLine(g)), std::string::npos) << run.output;
}

TEST_P(VerilogSimulation, LintsCleanAndMatchesTheBitTrueModelInIcarus) {
  IIR_REQUIRE_TOOL("iverilog");
  IIR_REQUIRE_TOOL("verilator");
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Verilog);
}

TEST_P(VhdlSimulation, AnalysesQuietlyAndMatchesTheBitTrueModelInGhdl) {
  IIR_REQUIRE_TOOL("ghdl");
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Vhdl);
}

INSTANTIATE_TEST_SUITE_P(Designs, VerilogSimulation, ::testing::ValuesIn(kCases),
                         hdltest::caseName<HdlCase>);
INSTANTIATE_TEST_SUITE_P(Designs, VhdlSimulation, ::testing::ValuesIn(hdltest::vhdlCases(kCases)),
                         hdltest::caseName<HdlCase>);

// A testbench that cannot fail proves nothing: one wrong expected word, a
// wrong latency, missing outputs and a design that ignores the handshake must
// each stop it with the reason and a failing status.
class HdlMismatch : public ::testing::TestWithParam<hw::HdlLanguage> {
 protected:
  bool verilog() const { return GetParam() == hw::HdlLanguage::Verilog; }
  void requireSimulator() const {
    if (verilog()) {
      IIR_REQUIRE_TOOL("iverilog");
    } else {
      IIR_REQUIRE_TOOL("ghdl");
    }
  }
  std::string extension() const { return verilog() ? ".v" : ".vhd"; }

  // The first case's files in dir_, with `from` replaced by `to` in the file
  // `file` (the design's or the testbench's); then its testbench's run.
  hdltest::ToolRun runChanged(const Generated& g, const std::string& file, const std::string& from,
                              const std::string& to) {
    hdltest::writeFiles(dir_.path(), hw::generateHdl(g.cascade, g.request));
    std::string text = hdltest::slurp(dir_.path() / file);
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " not in\n" << text;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(dir_.path() / file) << text;
    return runTestbench(GetParam(), dir_.path(), g.request.name);
  }

  ScratchDir dir_;
};

TEST_P(HdlMismatch, OneWrongExpectedWordFailsTheTestbench) {
  requireSimulator();
  Generated g = generate(kCases[0], GetParam());
  const std::size_t wrong = 17;
  g.request.expected[wrong] += 1;
  hdltest::writeFiles(dir_.path(), hw::generateHdl(g.cascade, g.request));
  hdltest::ToolRun run = runTestbench(GetParam(), dir_.path(), g.request.name);
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("MISMATCH at sample " + std::to_string(wrong) + ":"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("PASS"), std::string::npos) << run.output;
}

TEST_P(HdlMismatch, TheStatedLatencyIsChecked) {
  // In the steady stream the testbench measures every sample's latency
  // against the header's figure; told one cycle more, it must fail at the
  // first sample.
  requireSimulator();
  Generated g = generate(kCases[0], GetParam());
  const std::string latency =
      std::to_string(hw::daDatapath(g.cascade, g.request.dataBits).latency());
  const std::string later =
      std::to_string(hw::daDatapath(g.cascade, g.request.dataBits).latency() + 1);
  std::string stated = verilog() ? "localparam LATENCY = " : "constant LATENCY : natural := ";
  hdltest::ToolRun run = runChanged(g, "tb_" + g.request.name + extension(), stated + latency + ";",
                                    stated + later + ";");
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("LATENCY at sample 0: " + latency + " cycles"), std::string::npos)
      << run.output;
}

TEST_P(HdlMismatch, MissingOutputsTimeOut) {
  // The design held in reset never takes a sample: the testbench must not
  // wait forever.
  requireSimulator();
  Generated g = generate(kCases[0], GetParam());
  hdltest::ToolRun run = runChanged(g, "tb_" + g.request.name + extension(),
                                    verilog() ? "aresetn = 1'b1;" : "aresetn <= '1';",
                                    verilog() ? "aresetn = 1'b0;" : "aresetn <= '0';");
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("TIMEOUT: 0 of"), std::string::npos) << run.output;
}

TEST_P(HdlMismatch, ADesignThatIgnoresBackPressureFails) {
  // Frames that go on whether or not the output register is free overwrite
  // a result the sink has not taken: the random back-pressure must catch it.
  requireSimulator();
  Generated g = generate(kCases[0], GetParam());
  hdltest::ToolRun run = verilog() ? runChanged(g, g.request.name + ".v",
                                                "first <= !stays_full; waiting <= stays_full;",
                                                "first <= 1'b1; waiting <= 1'b0;")
                                   : runChanged(g, g.request.name + ".vhd",
                                                "first <= not stays_full; waiting <= stays_full;",
                                                "first <= '1'; waiting <= '0';");
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.output.find("HOLD at sample") != std::string::npos ||
              run.output.find("MISMATCH") != std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("PASS"), std::string::npos) << run.output;
}

TEST_P(HdlMismatch, ADesignThatTakesInputWhenFullFails) {
  // An input register always ready overwrites a sample before the first
  // section has taken it: the random gaps and stalls must catch the loss.
  requireSimulator();
  Generated g = generate(kCases[0], GetParam());
  hdltest::ToolRun run = verilog() ? runChanged(g, g.request.name + ".v", "in_ready <= !full_next;",
                                                "in_ready <= 1'b1;")
                                   : runChanged(g, g.request.name + ".vhd",
                                                "in_ready <= not full_next;", "in_ready <= '1';");
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("MISMATCH"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, HdlMismatch,
                         ::testing::Values(hw::HdlLanguage::Verilog, hw::HdlLanguage::Vhdl),
                         [](const auto& info) {
                           return info.param == hw::HdlLanguage::Verilog ? "Verilog" : "Vhdl";
                         });

// Two filters under different names live in one design: both elaborate in
// one simulator run, one's testbench beside the other's whole design.
class HdlTwoDesigns : public ::testing::TestWithParam<hw::HdlLanguage> {};

TEST_P(HdlTwoDesigns, ElaborateTogetherInOneRun) {
  const bool verilog = GetParam() == hw::HdlLanguage::Verilog;
  IIR_REQUIRE_TOOL(verilog ? "iverilog" : "ghdl");
  Generated first = generate(kCases[0], GetParam());
  Generated second = generate(kCases[12], GetParam());  // another order, B and ROM
  first.request.name = "filter_a";
  second.request.name = "filter_b";
  ScratchDir dir;
  hdltest::writeFiles(dir.path(), hw::generateHdl(first.cascade, first.request));
  for (hw::HdlFile& file : hw::generateHdl(second.cascade, second.request))
    if (file.name == (verilog ? "filter_b.v" : "filter_b.vhd"))
      hdltest::writeFiles(dir.path(), {file});
  const int bBits = second.request.dataBits;
  // One top holds filter_a's testbench and a running filter_b.
  std::string top;
  hdltest::ToolRun run;
  if (verilog) {
    top =
        "`timescale 1ns / 1ps\n"
        "module pair;\n"
        "  reg clk = 1'b0;\n"
        "  always #5 clk = ~clk;\n"
        "  wire ready, valid;\n"
        "  wire [" +
        std::to_string(bBits - 1) +
        ":0] data;\n"
        "  tb_filter_a bench ();\n"
        "  filter_b other (.aclk(clk), .aresetn(1'b1), .s_axis_tdata(" +
        std::to_string(bBits) +
        "'d1),\n"
        "    .s_axis_tvalid(1'b1), .s_axis_tready(ready), .m_axis_tdata(data),\n"
        "    .m_axis_tvalid(valid), .m_axis_tready(1'b1));\n"
        "endmodule\n";
    std::ofstream(dir.path() / "pair.v") << top;
    run = hdltest::runIn(dir.path(),
                         "iverilog -g2005 -Wall -s pair -o pair.vvp filter_a.v filter_b.v "
                         "tb_filter_a.v pair.v && vvp -n pair.vvp");
  } else {
    top =
        "library ieee;\n"
        "use ieee.std_logic_1164.all;\n"
        "use ieee.numeric_std.all;\n"
        "entity pair is\n"
        "end entity;\n"
        "architecture sim of pair is\n"
        "  signal clk : std_logic := '0';\n"
        "  signal ready, valid : std_logic;\n"
        "  signal data : signed(" +
        std::to_string(bBits - 1) +
        " downto 0);\n"
        "begin\n"
        "  clk <= not clk after 5 ns;\n"
        "  bench : entity work.tb_filter_a;\n"
        "  other : entity work.filter_b\n"
        "    port map (aclk => clk, aresetn => '1', s_axis_tdata => to_signed(1, " +
        std::to_string(bBits) +
        "),\n"
        "              s_axis_tvalid => '1', s_axis_tready => ready, m_axis_tdata => data,\n"
        "              m_axis_tvalid => valid, m_axis_tready => '1');\n"
        "end architecture;\n";
    std::ofstream(dir.path() / "pair.vhd") << top;
    run = hdltest::runIn(dir.path(),
                         "ghdl -a --std=08 filter_a.vhd filter_b.vhd tb_filter_a.vhd pair.vhd && "
                         "ghdl -e --std=08 pair && ghdl -r --std=08 pair "
                         "--ieee-asserts=disable-at-0");
  }
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(passLine(first)), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, HdlTwoDesigns,
                         ::testing::Values(hw::HdlLanguage::Verilog, hw::HdlLanguage::Vhdl),
                         [](const auto& info) {
                           return info.param == hw::HdlLanguage::Verilog ? "Verilog" : "Vhdl";
                         });

}  // namespace
}  // namespace iir
