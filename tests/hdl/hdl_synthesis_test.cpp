// The generated Verilog in Yosys: it synthesises to gates and flip-flops
// without errors and without a single latch.
#include <regex>

#include "hardware/da_cascade.hpp"
#include "hdl/hdl_support.hpp"

namespace iir {
namespace {

using hdltest::ScratchDir;

// The program's default specification: elliptic band-pass, Fa1 0.2, Fp1 0.3,
// Fp2 0.7, Fa2 0.8, Ap 0.1 dB, Aa 45 dB.
std::unique_ptr<FilterRecord> defaultDesign(int wordLength) {
  return hdltest::designed(Approximation::Elliptic, kBandPass, {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45,
                           wordLength);
}

struct Synthesis {
  hdltest::ToolRun run;
  std::string log;
};

Synthesis synthesise(const hw::DaCascade& cascade, int dataBits, hw::Overflow overflow,
                     const ScratchDir& dir) {
  hw::HdlRequest request;
  request.dataBits = dataBits;
  request.overflow = overflow;
  request.description = "synthesis";
  request.input = {1, 0};
  request.expected = {0, 0};
  hdltest::writeFiles(dir.path(), hw::generateHdl(cascade, request));
  Synthesis s;
  s.run = hdltest::runIn(dir.path(),
                         "yosys -q -l yosys.log -p 'read_verilog iir_da_cascade.v; "
                         "synth -top iir_da_cascade; check -assert; stat'");
  s.log = hdltest::readFile(dir.path() / "yosys.log");
  return s;
}

// Latches show up as $dlatch cells (or their gate-level forms $_DLATCH_…) and
// as "Latch inferred" (Yosys) or "latch infered" (GHDL) lines; Yosys's "No
// latch inferred" notes are the good news and do not count.
bool hasLatch(const std::string& log) {
  static const std::regex latch(R"(\$_?(dlatch|DLATCH)|[Ll]atch infer)");
  static const std::regex noLatch(R"(No latch inferred[^\n]*)");
  return std::regex_search(std::regex_replace(log, noLatch, ""), latch);
}

TEST(HdlSynthesis, DefaultDesignSynthesisesWithoutLatches) {
  IIR_REQUIRE_TOOL("yosys");
  std::unique_ptr<FilterRecord> record = defaultDesign(16);
  ASSERT_FALSE(record->refused());
  ScratchDir dir;
  Synthesis s = synthesise(hw::daCascade(*record), 16, hw::Overflow::Saturate, dir);
  ASSERT_EQ(s.run.exitCode, 0) << s.run.output << s.log;
  EXPECT_FALSE(hasLatch(s.log)) << s.log;
  std::smatch cells;
  ASSERT_TRUE(std::regex_search(s.log, cells, std::regex(R"(Number of cells:\s+(\d+))"))) << s.log;
  // Flip-flops there must be: the state, the shift registers and the accumulators.
  EXPECT_NE(s.log.find("DFF"), std::string::npos) << s.log;
}

TEST(HdlSynthesis, FirstOrderSectionWrapAndWideWordsSynthesise) {
  IIR_REQUIRE_TOOL("yosys");
  std::unique_ptr<FilterRecord> record =
      hdltest::designed(Approximation::Elliptic, kLowPass, {0.35L, 0, 0.2L, 0}, 1, 30, 40);
  ASSERT_FALSE(record->refused());
  hw::DaCascade cascade = hw::daCascade(*record);
  ASSERT_TRUE(cascade.sections.back().firstOrder);
  ScratchDir dir;
  Synthesis s = synthesise(cascade, 32, hw::Overflow::Wrap, dir);
  ASSERT_EQ(s.run.exitCode, 0) << s.run.output << s.log;
  EXPECT_FALSE(hasLatch(s.log)) << s.log;
}

// The VHDL through GHDL's own synthesis, which refuses a latch as an error.
TEST(HdlSynthesis, VhdlSynthesisesInGhdl) {
  IIR_REQUIRE_TOOL("ghdl");
  struct Variant {
    std::unique_ptr<FilterRecord> record;
    int dataBits;
    hw::Overflow overflow;
  };
  Variant variants[] = {
      {defaultDesign(16), 16, hw::Overflow::Saturate},
      {hdltest::designed(Approximation::Elliptic, kLowPass, {0.35L, 0, 0.2L, 0}, 1, 30, 40), 32,
       hw::Overflow::Wrap},
  };
  for (const Variant& v : variants) {
    ASSERT_FALSE(v.record->refused());
    hw::HdlRequest request;
    request.language = hw::HdlLanguage::Vhdl;
    request.dataBits = v.dataBits;
    request.overflow = v.overflow;
    request.description = "synthesis";
    request.input = {1};
    request.expected = {0};
    ScratchDir dir;
    hdltest::writeFiles(dir.path(), hw::generateHdl(hw::daCascade(*v.record), request));
    hdltest::ToolRun run = hdltest::runIn(
        dir.path(), "ghdl --synth --std=08 iir_da_cascade.vhd -e iir_da_cascade > netlist.vhdl");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(hasLatch(run.output)) << run.output;
    EXPECT_NE(hdltest::readFile(dir.path() / "netlist.vhdl").find("entity iir_da_cascade"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace iir
