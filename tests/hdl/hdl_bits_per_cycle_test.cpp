// K bits per clock: the same vectors and testbenches pass for every K (one
// bit, a K that divides B, one that does not, all of B), in Icarus and GHDL;
// the Verilog stays lint-clean; `hdl` refuses a K outside 1..B and states
// the clocks per sample; and the FPGA cost flow places and routes a small
// design on a real iCE40.
#include <gmock/gmock.h>

#include <regex>

#include "hardware/da_cascade.hpp"
#include "hardware/signals.hpp"
#include "hdl/hdl_support.hpp"

namespace iir {
namespace {

using hdltest::iirdesign;
using hdltest::ScratchDir;
using ::testing::HasSubstr;

struct KCase {
  const char* name;
  Approximation approximation;
  FilterType type;
  Edges edges;
  Real ap, aa;
  int wordLength;
  int dataBits;
  int bitsPerCycle;
  hw::Overflow overflow;
  bool vhdl;                // also in GHDL
  bool saturates = false;   // some section's result is saturated
  bool noRounding = false;  // SHIFT = W − 1 − Er ≤ 0
};

void PrintTo(const KCase& c, std::ostream* os) { *os << c.name; }

constexpr Edges kDefaultEdges{0.2L, 0.8L, 0.3L, 0.7L};  // the program's default band-pass
constexpr Edges kLowEdges{0.35L, 0, 0.2L, 0};           // an odd order: first-order last

// The default design at B = W = 16 across K; a first-order last section
// with K dividing B, not dividing it and K = B; words beyond 64 bits with
// wrap; a ROM word so short that nothing is rounded; saturation reached.
const KCase kCases[] = {
    {"default_k1", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 16, 16,
     1, hw::Overflow::Saturate, true},
    {"default_k2", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 16, 16,
     2, hw::Overflow::Saturate, false},
    {"default_k5", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 16, 16,
     5, hw::Overflow::Saturate, true},
    {"default_k16", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 16, 16,
     16, hw::Overflow::Saturate, true},
    {"first_order_last_k4", Approximation::Elliptic, FilterType::LowPass, kLowEdges, 1, 30, 16, 16,
     4, hw::Overflow::Saturate, false},
    {"first_order_last_k7", Approximation::Elliptic, FilterType::LowPass, kLowEdges, 1, 30, 12, 8,
     7, hw::Overflow::Wrap, true},
    {"first_order_last_k8", Approximation::Elliptic, FilterType::LowPass, kLowEdges, 1, 30, 12, 8,
     8, hw::Overflow::Saturate, false},
    {"widest_words_k3", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 63,
     32, 3, hw::Overflow::Wrap, false},
    {"widest_words_k11", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45, 63,
     32, 11, hw::Overflow::Wrap, true},
    {"rom_word_of_3_bits_k3", Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L,
     45, 3, 8, 3, hw::Overflow::Saturate, false, false, true},
    {"saturating_k6",
     Approximation::Chebyshev,
     FilterType::LowPass,
     {0.3L, 0, 0.2L, 0},
     1,
     40,
     16,
     16,
     6,
     hw::Overflow::Saturate,
     false,
     true},
};

hw::HdlRequest request(const KCase& c, hw::HdlLanguage language, hw::DaCascade& cascade) {
  FilterRecord record =
      hdltest::designed(c.approximation, c.type, c.edges, c.ap, c.aa, c.wordLength);
  EXPECT_FALSE(record.refused());
  cascade = hw::daCascade(record);
  EXPECT_EQ(hw::hdlRefusal(cascade, c.dataBits, c.bitsPerCycle), "");
  hw::SignalRequest signal;
  signal.signal = "step";  // full scale: it saturates where it can
  signal.amplitude = 1;
  signal.samples = 48;
  signal.zeros = 16;
  hw::HdlRequest r;
  r.language = language;
  r.dataBits = c.dataBits;
  r.bitsPerCycle = c.bitsPerCycle;
  r.overflow = c.overflow;
  r.description = c.name;
  r.input = hw::makeSignal(signal, c.dataBits).codes;
  hw::SimulationResult model = hw::simulate(cascade, r.input, c.dataBits, c.overflow);
  r.expected = model.output;
  // The case reaches what the table has it for.
  std::uint64_t overflows = 0;
  for (std::uint64_t n : model.overflows) overflows += n;
  if (c.saturates) {
    EXPECT_GT(overflows, 0u);
  }
  if (c.noRounding) {
    EXPECT_LE(hw::daDatapath(cascade, c.dataBits, c.bitsPerCycle).shift, 0);
  }
  return r;
}

class BitsPerCycle : public ::testing::TestWithParam<KCase> {};
class BitsPerCycleVhdl : public ::testing::TestWithParam<KCase> {};

// The case in `language` written to dir: its testbench passes in the
// simulator with every one of the model's samples.
void expectTestbenchPasses(const KCase& c, hw::HdlLanguage language, const ScratchDir& dir) {
  hw::DaCascade cascade;
  hw::HdlRequest r = request(c, language, cascade);
  hdltest::writeFiles(dir.path(), hw::generateHdl(cascade, r));
  hdltest::ToolRun run = hdltest::runTestbench(language, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("PASS " + std::to_string(r.input.size()) + " samples"));
}

TEST_P(BitsPerCycle, TheBitTrueVectorsPassInIcarusAndTheVerilogLintsClean) {
  IIR_REQUIRE_TOOL("iverilog");
  IIR_REQUIRE_TOOL("verilator");
  ScratchDir dir;
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Verilog, dir);
  hdltest::ToolRun lint =
      hdltest::runIn(dir.path(), "verilator --lint-only -Wall -Wno-DECLFILENAME iir_da_cascade.v");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  EXPECT_EQ(lint.output, "");
}

TEST_P(BitsPerCycleVhdl, TheBitTrueVectorsPassInGhdl) {
  IIR_REQUIRE_TOOL("ghdl");
  ScratchDir dir;
  expectTestbenchPasses(GetParam(), hw::HdlLanguage::Vhdl, dir);
}

INSTANTIATE_TEST_SUITE_P(Designs, BitsPerCycle, ::testing::ValuesIn(kCases),
                         hdltest::caseName<KCase>);
INSTANTIATE_TEST_SUITE_P(Designs, BitsPerCycleVhdl, ::testing::ValuesIn(hdltest::vhdlCases(kCases)),
                         hdltest::caseName<KCase>);

TEST(BitsPerCycleTiming, ASampleTakesCeilBOverKClocks) {
  hw::DaCascade cascade;
  cascade.wordLength = 16;
  cascade.sections.resize(5);
  const struct {
    int bits, k, cycles, latency;
  } table[] = {{16, 1, 16, 96}, {16, 2, 8, 48}, {16, 5, 4, 24}, {16, 16, 1, 7}, {8, 3, 3, 18}};
  for (const auto& row : table) {
    hw::DaDatapath path = hw::daDatapath(cascade, row.bits, row.k);
    EXPECT_EQ(path.cyclesPerSample(), row.cycles) << row.bits << " bits, K " << row.k;
    EXPECT_EQ(path.latency(), row.latency) << row.bits << " bits, K " << row.k;
  }
}

TEST(BitsPerCycleCommand, AKOutsideOneToBIsAUsageError) {
  for (const char* k : {"0", "-1", "9"}) {
    ScratchDir dir;
    hdltest::ToolRun run =
        iirdesign(dir, std::string("--lang verilog --out out --data-bits 8 --bits-per-cycle ") + k);
    EXPECT_EQ(run.exitCode, 64) << k << ": " << run.output;
    EXPECT_THAT(run.output, HasSubstr("--bits-per-cycle must be 1..8"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out")) << k;
  }
}

TEST(BitsPerCycleCommand, TheClocksPerSampleAndLatencyAreStatedForTheChosenK) {
  ScratchDir dir;
  hdltest::ToolRun run =
      iirdesign(dir, "--lang verilog --out out --data-bits 16 --word-length 16 --bits-per-cycle 3");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("K = 3 bit(s) per cycle, one sample per 6 cycles, latency 36"));
  std::string readme = hdltest::slurp(dir.path() / "out" / "README.txt");
  EXPECT_THAT(readme, HasSubstr("K = 3"));
  EXPECT_THAT(readme, HasSubstr("Cycles per sample     ceil(B / K) = 6"));
  EXPECT_THAT(readme, HasSubstr("Latency               36 clock cycles"));
  // The testbench checks both figures in its steady stream.
  hdltest::ToolRun sim = hdltest::runVerilog(dir.path() / "out");
  EXPECT_EQ(sim.exitCode, 0) << sim.output;
}

// The cost flow of `make hdl-cost` on a small design at one bit and at all
// bits a clock: Yosys and nextpnr complete, the design fits the HX8K, and the
// table has a row for each K. The figures are a report, not a test.
TEST(HdlCostFlow, ASmallDesignSynthesisesPlacesAndRoutesOnAnIce40) {
  IIR_REQUIRE_TOOL("yosys");
  IIR_REQUIRE_TOOL("nextpnr-ice40");
  ScratchDir dir;
  hdltest::ToolRun run = hdltest::runIn(
      dir.path(), std::string("bash ") + IIR_SOURCE_DIR + "/scripts/hdl_cost.sh " + IIR_BINARY +
                      " 1 8 -- --data-bits 8 --word-length 8 --approx butterworth --type lowpass "
                      "--fp 0.2 --fa 0.6 --ap 3 --aa 10");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // K, cells, Fmax, clocks per sample, samples/s, per cell.
  static const std::regex row(R"((\d+) +(\d+) +([0-9.]+) +(\d+) +([0-9.]+)M +(\d+))");
  std::vector<int> ks, clocks;
  for (std::sregex_iterator m(run.output.begin(), run.output.end(), row), end; m != end; ++m) {
    ks.push_back(std::stoi((*m)[1]));
    const int cells = std::stoi((*m)[2]);
    EXPECT_GT(cells, 0) << run.output;
    EXPECT_LE(cells, 7680) << run.output;  // the HX8K's logic cells
    const double fmax = std::stod((*m)[3]);
    EXPECT_GT(fmax, 12.0) << run.output;  // it meets a clock
    clocks.push_back(std::stoi((*m)[4]));
    EXPECT_NEAR(std::stod((*m)[5]), fmax / clocks.back(), 0.01) << run.output;
  }
  EXPECT_EQ(ks, (std::vector<int>{1, 8})) << run.output;
  EXPECT_EQ(clocks, (std::vector<int>{8, 1})) << run.output;
}

}  // namespace
}  // namespace iir
