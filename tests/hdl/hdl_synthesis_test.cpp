// The generated Verilog in Yosys: it synthesises to gates and flip-flops
// without errors and without a single latch; its gate-level netlist passes
// the testbench, and the VHDL synthesised by GHDL is equivalent to it.
#include <regex>

#include "hardware/da_cascade.hpp"
#include "hardware/signals.hpp"
#include "hdl/hdl_support.hpp"

namespace iir {
namespace {

using hdltest::ScratchDir;

// The program's default specification: elliptic band-pass, Fa1 0.2, Fp1 0.3,
// Fp2 0.7, Fa2 0.8, Ap 0.1 dB, Aa 45 dB.
FilterRecord defaultDesign(int wordLength) {
  return hdltest::designed(Approximation::Elliptic, FilterType::BandPass, {0.2L, 0.8L, 0.3L, 0.7L},
                           0.1L, 45, wordLength);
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
  s.log = hdltest::slurp(dir.path() / "yosys.log");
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
  FilterRecord record = defaultDesign(16);
  ASSERT_FALSE(record.refused());
  ScratchDir dir;
  Synthesis s = synthesise(hw::daCascade(record), 16, hw::Overflow::Saturate, dir);
  ASSERT_EQ(s.run.exitCode, 0) << s.run.output << s.log;
  EXPECT_FALSE(hasLatch(s.log)) << s.log;
  std::smatch cells;
  ASSERT_TRUE(std::regex_search(s.log, cells, std::regex(R"(Number of cells:\s+(\d+))"))) << s.log;
  // Flip-flops there must be: the state, the shift registers and the accumulators.
  EXPECT_NE(s.log.find("DFF"), std::string::npos) << s.log;
}

TEST(HdlSynthesis, FirstOrderSectionWrapAndWideWordsSynthesise) {
  IIR_REQUIRE_TOOL("yosys");
  FilterRecord record = hdltest::designed(Approximation::Elliptic, FilterType::LowPass,
                                          {0.35L, 0, 0.2L, 0}, 1, 30, 40);
  ASSERT_FALSE(record.refused());
  hw::DaCascade cascade = hw::daCascade(record);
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
    FilterRecord record;
    int dataBits;
    hw::Overflow overflow;
  };
  Variant variants[] = {
      {defaultDesign(16), 16, hw::Overflow::Saturate},
      {hdltest::designed(Approximation::Elliptic, FilterType::LowPass, {0.35L, 0, 0.2L, 0}, 1, 30,
                         40),
       32, hw::Overflow::Wrap},
  };
  for (const Variant& v : variants) {
    ASSERT_FALSE(v.record.refused());
    hw::HdlRequest request;
    request.language = hw::HdlLanguage::Vhdl;
    request.dataBits = v.dataBits;
    request.overflow = v.overflow;
    request.description = "synthesis";
    request.input = {1};
    request.expected = {0};
    ScratchDir dir;
    hdltest::writeFiles(dir.path(), hw::generateHdl(hw::daCascade(v.record), request));
    hdltest::ToolRun run = hdltest::runIn(
        dir.path(), "ghdl --synth --std=08 iir_da_cascade.vhd -e iir_da_cascade > netlist.vhdl");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(hasLatch(run.output)) << run.output;
    EXPECT_NE(hdltest::slurp(dir.path() / "netlist.vhdl").find("entity iir_da_cascade"),
              std::string::npos);
  }
}

// The designs of the proofs: a first-order last section at B = 8 that wraps,
// and a lone first-order section at B = 16 that saturates. The induction
// proof of the two languages' equality is quick for both; the bounded miter
// grows steeply with B (three frames of B cycles at one bit a clock) and
// takes minutes at B = 16, so it runs for the first only.
struct ProofCase {
  const char* name;
  Approximation approximation;
  Edges edges;
  Real ap, aa;
  int wordLength, dataBits;
  hw::Overflow overflow;
  bool proveEquivalence;
};

void PrintTo(const ProofCase& c, std::ostream* os) { *os << c.name; }

const ProofCase kProofCases[] = {
    {"first_order_last_b8_wrap",
     Approximation::Elliptic,
     {0.35L, 0, 0.2L, 0},
     1,
     30,
     16,
     8,
     hw::Overflow::Wrap,
     true},
    {"one_section_b16_saturate",
     Approximation::Butterworth,
     {0.5L, 0, 0.2L, 0},
     3,
     10,
     16,
     16,
     hw::Overflow::Saturate,
     false},
};

class HdlProof : public ::testing::TestWithParam<ProofCase> {
 protected:
  // The case's files in both languages, under its own name, in dir_.
  void generate() {
    const ProofCase& c = GetParam();
    FilterRecord record =
        hdltest::designed(c.approximation, FilterType::LowPass, c.edges, c.ap, c.aa, c.wordLength);
    ASSERT_FALSE(record.refused());
    cascade_ = hw::daCascade(record);
    ASSERT_TRUE(cascade_.sections.back().firstOrder);
    hw::SignalRequest signal;
    signal.signal = "step";
    signal.amplitude = 1;  // into saturation or wrap
    signal.samples = 40;
    signal.zeros = 8;
    request_.name = c.name;
    request_.dataBits = c.dataBits;
    request_.overflow = c.overflow;
    request_.description = c.name;
    request_.input = hw::makeSignal(signal, c.dataBits).codes;
    request_.expected = hw::simulate(cascade_, request_.input, c.dataBits, c.overflow).output;
    for (hw::HdlLanguage language : {hw::HdlLanguage::Verilog, hw::HdlLanguage::Vhdl}) {
      request_.language = language;
      hdltest::writeFiles(dir_.path(), hw::generateHdl(cascade_, request_));
    }
  }

  // GHDL's synthesis of the VHDL written as Verilog (module `name` as gate)
  // and the generated Verilog (as gold), flattened, then `check`; returns
  // Yosys's run, whose log is in proof.log.
  hdltest::ToolRun proveWith(const std::string& check) {
    const std::string name = request_.name;
    std::ofstream(dir_.path() / "proof.ys") << "read_verilog vhdl_netlist.v\n"
                                            << "rename " << name << " gate\n"
                                            << "read_verilog " << name << ".v\n"
                                            << "rename " << name << " gold\n"
                                            << "proc\nmemory\nopt -fast\nflatten\nopt_clean\n"
                                            << check;
    return hdltest::runIn(dir_.path(), "ghdl --synth --std=08 --out=verilog " + name + ".vhd -e " +
                                           name +
                                           " > vhdl_netlist.v && yosys -q -l proof.log proof.ys");
  }

  // A Yosys miter: from reset in the first cycle, with every input free
  // afterwards, no output differs in `cycles` cycles.
  hdltest::ToolRun proveBounded(int cycles) {
    return proveWith(
        "miter -equiv -flatten -make_assert gold gate miter\n"
        "hierarchy -top miter\n"
        "sat -verify -prove-asserts -set-init-zero -set-at 1 in_aresetn 0 -seq " +
        std::to_string(cycles) + " miter\n");
  }

  // Induction over the state both share by name (the words, accumulators,
  // phase and stream registers): equal after a reset, equal at every later
  // clock edge whatever the inputs, and so are the outputs.
  hdltest::ToolRun proveByInduction() {
    return proveWith(
        "equiv_make gold gate equiv\n"
        "hierarchy -top equiv\n"
        "equiv_simple -seq 5\n"
        "equiv_induct -seq 5\n"
        "equiv_status -assert\n");
  }

  ScratchDir dir_;
  hw::DaCascade cascade_;
  hw::HdlRequest request_;
};

TEST_P(HdlProof, TheGateLevelNetlistPassesTheTestbench) {
  IIR_REQUIRE_TOOL("yosys");
  IIR_REQUIRE_TOOL("iverilog");
  ASSERT_NO_FATAL_FAILURE(generate());
  const std::string name = request_.name;
  hdltest::ToolRun run = hdltest::runIn(
      dir_.path(), "yosys -q -p 'read_verilog " + name + ".v; synth -flatten -top " + name +
                       "; write_verilog -noattr gates.v' && grep -c '^module' gates.v && "
                       "iverilog -g2005 -o gates.vvp gates.v tb_" +
                       name + ".v && vvp -n gates.vvp");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // One flattened module of gates and flip-flops, no process of the source left.
  EXPECT_EQ(run.output.rfind("1\n", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("PASS " + std::to_string(request_.input.size()) + " samples"),
            std::string::npos)
      << run.output;
}

TEST_P(HdlProof, TheVhdlIsEquivalentToTheVerilogOverThreeSamplePeriods) {
  IIR_REQUIRE_TOOL("yosys");
  IIR_REQUIRE_TOOL("ghdl");
  if (!GetParam().proveEquivalence) GTEST_SKIP() << "the bounded proof at this B takes minutes";
  ASSERT_NO_FATAL_FAILURE(generate());
  const int cycles = 3 * hw::daDatapath(cascade_, request_.dataBits).cyclesPerSample() + 1;
  hdltest::ToolRun run = proveBounded(cycles);
  std::string log = hdltest::slurp(dir_.path() / "proof.log");
  EXPECT_EQ(run.exitCode, 0) << run.output << log;
  EXPECT_NE(log.find("SAT proof finished - no model found: SUCCESS!"), std::string::npos) << log;
}

TEST_P(HdlProof, TheVhdlIsEquivalentToTheVerilogForEver) {
  IIR_REQUIRE_TOOL("yosys");
  IIR_REQUIRE_TOOL("ghdl");
  ASSERT_NO_FATAL_FAILURE(generate());
  hdltest::ToolRun run = proveByInduction();
  std::string log = hdltest::slurp(dir_.path() / "proof.log");
  EXPECT_EQ(run.exitCode, 0) << run.output << log;
  EXPECT_NE(log.find("Equivalence successfully proven!"), std::string::npos) << log;
}

TEST_P(HdlProof, TheProofsFindADifference) {
  // Both proofs must compare: a VHDL whose valid output is inverted, or one of
  // whose ROM words has its sign bit flipped, fails them.
  IIR_REQUIRE_TOOL("yosys");
  IIR_REQUIRE_TOOL("ghdl");
  ASSERT_NO_FATAL_FAILURE(generate());
  const std::string vhdl = request_.name + ".vhd";
  const std::string original = hdltest::slurp(dir_.path() / vhdl);
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(dir_.path() / vhdl) << text;
  };
  changed("m_axis_tvalid <= out_valid;", "m_axis_tvalid <= not out_valid;");
  EXPECT_NE(proveBounded(4).exitCode, 0);
  EXPECT_NE(hdltest::slurp(dir_.path() / "proof.log").find("model found: FAIL!"),
            std::string::npos);
  EXPECT_NE(proveByInduction().exitCode, 0);
  // Word 1 of the first ROM: bit 0 of x(n) alone addresses it.
  std::smatch word;
  ASSERT_TRUE(std::regex_search(original, word, std::regex("\"([01])([01]+)\",  -- 1: ")));
  changed(word.str(0),
          "\"" + std::string(word.str(1) == "0" ? "1" : "0") + word.str(2) + "\",  -- 1: ");
  EXPECT_NE(proveByInduction().exitCode, 0);
  EXPECT_NE(hdltest::slurp(dir_.path() / "proof.log").find("unproven $equiv cells"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Designs, HdlProof, ::testing::ValuesIn(kProofCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iir
