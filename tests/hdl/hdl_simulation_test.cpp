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
  std::uint8_t type;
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
    {"butterworth_lowpass", kB, kLowPass, 12, 8, kSat, "sine:0.1", 0.9, true},
    {"butterworth_highpass", kB, kHighPass, 24, 16, kSat, "sine:0.7", 0.9, false},
    {"butterworth_bandpass", kB, kBandPass, 12, 24, kSat, "sine:0.4", 0.9, false},
    {"butterworth_bandstop", kB, kBandStop, 24, 8, kWrap, "sine:0.9", 0.9, false},
    {"chebyshev_lowpass", kC, kLowPass, 24, 24, kSat, "impulse", 1, false},
    {"chebyshev_highpass", kC, kHighPass, 12, 16, kSat, "sine:0.8", 0.9, false},
    {"chebyshev_bandpass", kC, kBandPass, 24, 24, kSat, "sine:0.4", 0.9, true},
    {"chebyshev_bandstop", kC, kBandStop, 12, 8, kSat, "impulse", 1, false},
    {"elliptic_lowpass", kE, kLowPass, 12, 16, kSat, "sine:0.15", 0.9, false},
    {"elliptic_highpass", kE, kHighPass, 24, 8, kSat, "step", 0.5, false},
    {"elliptic_bandpass", kE, kBandPass, 12, 16, kWrap, "sine:0.4", 0.5, false},
    {"elliptic_bandstop", kE, kBandStop, 24, 24, kSat, "sine:0.5", 0.9, true},
    {"elliptic_first_order_last",
     kE,
     kLowPass,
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
     kLowPass,
     12,
     8,
     kWrap,
     "step",
     1,
     false,
     Reaches::FirstOrderSection,
     {0.3L, 0, 0.2L, 0},
     30},
    {"saturation_reached", kC, kLowPass, 16, 16, kSat, "step", 1, true, Reaches::Overflow},
    {"wrap_reached", kC, kLowPass, 16, 16, kWrap, "step", 1, true, Reaches::Overflow},
    {"widest_words", kE, kBandPass, 63, 32, kWrap, "sine:0.4", 1, true, Reaches::WideWords},
    {"rom_word_of_3_bits", kE, kBandPass, 3, 8, kSat, "sine:0.4", 0.9, false, Reaches::NoRounding},
};

struct Generated {
  hw::DaCascade cascade;
  hw::HdlRequest request;
  std::vector<std::uint64_t> overflows;
};

Generated generate(const HdlCase& c, hw::HdlLanguage language) {
  Edges edges = c.edges[kFa1] != 0 ? c.edges : hdltest::edgesOf(c.type);
  std::unique_ptr<FilterRecord> record =
      hdltest::designed(c.approximation, c.type, edges, 1, c.aa, c.wordLength);
  EXPECT_FALSE(record->refused());
  Generated g;
  g.cascade = hw::daCascade(*record);
  EXPECT_EQ(hw::hdlRefusal(g.cascade, c.dataBits), "");
  hw::SignalRequest signal;
  signal.signal = c.signal;
  signal.amplitude = c.amplitude;
  signal.samples = 64;
  signal.zeros = 16;
  hw::Signal codes = hw::makeSignal(signal, c.dataBits);
  EXPECT_EQ(codes.error, hw::SignalError::None) << codes.message;
  g.request.language = language;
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

// The testbench in dir run in the language's simulator.
hdltest::ToolRun runTestbench(hw::HdlLanguage language, const std::filesystem::path& dir) {
  return language == hw::HdlLanguage::Verilog ? hdltest::runVerilog(dir) : hdltest::runVhdl(dir);
}

// The case generated in `language` proves what it is in the table for, and
// its testbench passes in the simulator.
void expectTestbenchPasses(const HdlCase& c, hw::HdlLanguage language) {
  Generated g = generate(c, language);
  expectReached(c, g);
  ScratchDir dir;
  hdltest::writeFiles(dir.path(), hw::generateHdl(g.cascade, g.request));
  hdltest::ToolRun run = runTestbench(language, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(passLine(g)), std::string::npos) << run.output;
}

TEST_P(VerilogSimulation, MatchesTheBitTrueModelInIcarus) {
  IIR_REQUIRE_TOOL("iverilog");
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Verilog);
}

TEST_P(VhdlSimulation, MatchesTheBitTrueModelInGhdl) {
  IIR_REQUIRE_TOOL("ghdl");
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Vhdl);
}

std::vector<HdlCase> vhdlCases() {
  std::vector<HdlCase> cases;
  for (const HdlCase& c : kCases)
    if (c.vhdl) cases.push_back(c);
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<HdlCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Designs, VerilogSimulation, ::testing::ValuesIn(kCases), caseName);
INSTANTIATE_TEST_SUITE_P(Designs, VhdlSimulation, ::testing::ValuesIn(vhdlCases()), caseName);

// A testbench that cannot fail proves nothing: one wrong expected word must
// stop it with the sample's number and a failing status.
class HdlMismatch : public ::testing::TestWithParam<hw::HdlLanguage> {};

TEST_P(HdlMismatch, OneWrongExpectedWordFailsTheTestbench) {
  const bool verilog = GetParam() == hw::HdlLanguage::Verilog;
  IIR_REQUIRE_TOOL(verilog ? "iverilog" : "ghdl");
  Generated g = generate(kCases[0], GetParam());
  const std::size_t wrong = 17;
  g.request.expected[wrong] += 1;
  ScratchDir dir;
  hdltest::writeFiles(dir.path(), hw::generateHdl(g.cascade, g.request));
  hdltest::ToolRun run = runTestbench(GetParam(), dir.path());
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("MISMATCH at sample " + std::to_string(wrong) + ":"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("PASS"), std::string::npos) << run.output;
}

TEST_P(HdlMismatch, TheStatedLatencyIsChecked) {
  // The testbench measures every sample's latency against the header's
  // figure; told one cycle more, it must fail at the first sample.
  const bool verilog = GetParam() == hw::HdlLanguage::Verilog;
  IIR_REQUIRE_TOOL(verilog ? "iverilog" : "ghdl");
  Generated g = generate(kCases[0], GetParam());
  ScratchDir dir;
  hdltest::writeFiles(dir.path(), hw::generateHdl(g.cascade, g.request));
  const int latency = hw::daDatapath(g.cascade, g.request.dataBits).latency();
  std::string tb = verilog ? "tb_iir_da_cascade.v" : "tb_iir_da_cascade.vhd";
  std::string text = hdltest::readFile(dir.path() / tb);
  std::string stated = verilog ? "localparam LATENCY = " + std::to_string(latency) + ";"
                               : "constant LATENCY : natural := " + std::to_string(latency) + ";";
  ASSERT_NE(text.find(stated), std::string::npos) << text;
  std::string wrong = stated;
  wrong.replace(wrong.find(std::to_string(latency)), std::to_string(latency).size(),
                std::to_string(latency + 1));
  text.replace(text.find(stated), stated.size(), wrong);
  std::ofstream(dir.path() / tb) << text;
  hdltest::ToolRun run = runTestbench(GetParam(), dir.path());
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("LATENCY at sample 0: " + std::to_string(latency) + " cycles"),
            std::string::npos)
      << run.output;
}

TEST_P(HdlMismatch, MissingOutputsTimeOut) {
  // Expecting more samples than the input gives: the testbench must not wait forever.
  const bool verilog = GetParam() == hw::HdlLanguage::Verilog;
  IIR_REQUIRE_TOOL(verilog ? "iverilog" : "ghdl");
  Generated g = generate(kCases[0], GetParam());
  ScratchDir dir;
  std::vector<hw::HdlFile> files = hw::generateHdl(g.cascade, g.request);
  hdltest::writeFiles(dir.path(), files);
  // The design never sees an input: hold it in reset through the whole run.
  std::string tb = verilog ? "tb_iir_da_cascade.v" : "tb_iir_da_cascade.vhd";
  std::string text = hdltest::readFile(dir.path() / tb);
  std::string release = verilog ? "aresetn = 1'b1;" : "aresetn <= '1';";
  ASSERT_NE(text.find(release), std::string::npos);
  text.replace(text.find(release), release.size(),
               verilog ? "aresetn = 1'b0;" : "aresetn <= '0';");
  std::ofstream(dir.path() / tb) << text;
  hdltest::ToolRun run = runTestbench(GetParam(), dir.path());
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("TIMEOUT: 0 of"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Languages, HdlMismatch,
                         ::testing::Values(hw::HdlLanguage::Verilog, hw::HdlLanguage::Vhdl),
                         [](const auto& info) {
                           return info.param == hw::HdlLanguage::Verilog ? "Verilog" : "Vhdl";
                         });

}  // namespace
}  // namespace iir
