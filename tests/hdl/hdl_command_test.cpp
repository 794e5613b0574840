// `iirdesign hdl` as a user runs it: the file set from the bit-true model,
// simulated, and bad input refused with a message, an exit code and no files.
#include "cli/hdl_command.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "hardware/da_cascade.hpp"
#include "hardware/headroom.hpp"
#include "hdl/hdl_support.hpp"

namespace iir {
namespace {

namespace fs = std::filesystem;
using hdltest::iirdesign;
using hdltest::ScratchDir;
using ::testing::HasSubstr;

// The five files a Verilog run under --name step_filter must write: the design, its testbench, the
// input and output vectors, and the README.
const char* const kFileSet[] = {"step_filter.v", "tb_step_filter.v", "vectors_in.hex",
                                "vectors_out.hex", "README.txt"};

// Sorted, because directory_iterator gives no fixed order; hidden entries such as the set's
// manifest are listed too, so tests can compare whole folder contents.
std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The command's output is checked against an in-process rebuild of the same design and step
// signal, so the vector files must match the bit-true model exactly, not merely pass their own
// testbench.
TEST(HdlCommand, WritesTheFileSetWithTheBitTrueModelsVectorsAndItPasses) {
  IIR_REQUIRE_TOOL("iverilog");
  ScratchDir dir;
  hdltest::ToolRun run =
      iirdesign(dir,
                "--lang verilog --out out --name step_filter --type lowpass --approx chebyshev "
                "--fa 0.3 --fp 0.2 "
                "--ap 1 --aa 30 --word-length 12 --data-bits 8 --signal step --amplitude 0.5 "
                "--samples 40 --zeros 8");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const fs::path out = dir.path() / "out";
  // The file set plus the manifest, sorted the same way entries() sorts, so the comparison fails
  // on any extra or missing file.
  std::vector<std::string> expected(std::begin(kFileSet), std::end(kFileSet));
  expected.push_back(".iirdesign-set");  // the manifest of the set
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(out), expected);

  // The vectors are the model's for the same design and signal.
  FilterRecord record = hdltest::designed(Approximation::Chebyshev, FilterType::LowPass,
                                          {0.3L, 0, 0.2L, 0}, 1, 30, 12);
  hw::SignalRequest step;
  step.signal = "step";
  step.amplitude = 0.5;
  step.samples = 40;
  step.zeros = 8;
  // 40 samples plus 8 zeros make 48 codes; the assertion pins this because the PASS line checked
  // at the end names 48.
  std::vector<std::int64_t> input = hw::makeSignal(step, 8).codes;
  ASSERT_EQ(input.size(), 48u);
  std::vector<std::int64_t> output =
      hw::simulate(hw::daCascade(record), input, 8, hw::Overflow::Saturate).output;
  // Both files must equal hexVectors at B = 8, so any difference in width or formatting fails, as
  // well as a wrong value.
  EXPECT_EQ(hdltest::slurp(out / "vectors_in.hex"), hw::hexVectors(input, 8));
  EXPECT_EQ(hdltest::slurp(out / "vectors_out.hex"), hw::hexVectors(output, 8));
  std::string readme = hdltest::slurp(out / "README.txt");
  EXPECT_THAT(readme, HasSubstr("Er = 1"));
  EXPECT_THAT(readme, HasSubstr("Interface: AXI4-Stream"));
  // With --data-bits 8 and no --bits-per-cycle, the stated 8 cycles is ceil(8 / 1), so the
  // command's K defaults to one bit a clock.
  EXPECT_THAT(readme, HasSubstr("Cycles per sample     ceil(B / K) = 8"));
  EXPECT_THAT(readme, HasSubstr("`iirdesign simulate` with the same options is its"));
  // The headroom is the ROM filter's, figure for figure, folded into lines of
  // the page's width.
  ASSERT_NE(readme.find("\n  Headroom: "), std::string::npos) << readme;
  // The block runs from the line that starts "  Headroom: " up to the first blank line; if there
  // is no blank line, find gives npos and substr keeps the rest.
  std::string headroom = readme.substr(readme.find("\n  Headroom: ") + 1);
  headroom = headroom.substr(0, headroom.find("\n\n"));
  std::istringstream lines(headroom);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
  std::string joined;
  std::istringstream words(headroom);
  // Every run of spaces and line breaks becomes one space, so the test passes only if folding
  // changed nothing but whitespace.
  for (std::string w; words >> w;) joined += (joined.empty() ? "" : " ") + w;
  EXPECT_EQ(joined, hw::peakGainsLine(hw::partialCascadeGains(hw::daCascade(record))));
  // Every module of the file under the name, the top as given.
  std::string design = hdltest::slurp(out / "step_filter.v");
  // The top module takes the given name exactly, the section modules take it as a prefix, and no
  // default iir_da name is left anywhere.
  EXPECT_THAT(design, HasSubstr("\nmodule step_filter (\n"));
  EXPECT_THAT(design, HasSubstr("\nmodule step_filter_section"));
  EXPECT_THAT(design, ::testing::Not(HasSubstr("iir_da")));

  hdltest::ToolRun simulation = hdltest::runVerilog(out, "step_filter");
  EXPECT_EQ(simulation.exitCode, 0) << simulation.output;
  EXPECT_THAT(simulation.output, HasSubstr("PASS 48 samples"));
}

// A run that gives only the word length, signal, sample count and wrap: the header's first line
// must name the default elliptic band-pass with every value, then the GHDL testbench must pass all
// 48 samples.
TEST(HdlCommand, VhdlFromTheDefaultDesignPasses) {
  IIR_REQUIRE_TOOL("ghdl");
  ScratchDir dir;
  hdltest::ToolRun run = iirdesign(
      dir, "--lang vhdl --out out --word-length 16 --signal sine:0.5 --samples 48 --overflow wrap");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The header names the design the defaults gave, values and all.
  EXPECT_THAT(hdltest::slurp(dir.path() / "out" / "iir_da_cascade.vhd"),
              ::testing::StartsWith("-- iir_da_cascade: elliptic bandpass, Fa1 0.2, Fp1 0.3, "
                                    "Fp2 0.7, Fa2 0.8, Ap 0.1 dB, Aa 45 dB, W 16, B 16, wrap\n"));
  hdltest::ToolRun simulation = hdltest::runVhdl(dir.path() / "out");
  EXPECT_EQ(simulation.exitCode, 0) << simulation.output;
  EXPECT_THAT(simulation.output, HasSubstr("PASS 48 samples"));
}

// A folder holding a file of the user's own and one file whose name belongs to the set: without
// --force the run exits 73 and the folder keeps exactly those two files.
TEST(HdlCommand, AFolderWithFilesOfTheSameNamesNeedsForce) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "out");
  std::ofstream(dir.path() / "out" / "notes.txt") << "mine\n";
  std::ofstream(dir.path() / "out" / "vectors_in.hex") << "stale\n";
  const std::string arguments = "--lang verilog --out out --word-length 8 --samples 4";
  hdltest::ToolRun run = iirdesign(dir, arguments);
  EXPECT_EQ(run.exitCode, 73) << run.output;
  EXPECT_THAT(run.output, HasSubstr("which an earlier run did not write; use --force"));
  EXPECT_EQ(entries(dir.path() / "out"), (std::vector<std::string>{"notes.txt", "vectors_in.hex"}));

  run = iirdesign(dir, arguments + " --force");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(hdltest::slurp(dir.path() / "out" / "notes.txt"), "mine\n");
  // The stale content is replaced by the run's four input words, one per line, while notes.txt,
  // which is not in the set, keeps its text.
  EXPECT_EQ(hdltest::slurp(dir.path() / "out" / "vectors_in.hex"), "7fff\n0000\n0000\n0000\n");
  // The set, its manifest and the file that was there before.
  EXPECT_EQ(entries(dir.path() / "out").size(), 7u);
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "iir_da_cascade.v"));
}

// One refused command line: name becomes the test's name, and message is a substring the output
// must contain.
struct BadInput {
  const char* name;
  std::string arguments;
  int exitCode;
  const char* message;
};

// Prints the command line, so a failure report shows exactly what was run.
void PrintTo(const BadInput& bad, std::ostream* os) { *os << bad.arguments; }

class HdlCommandRefuses : public ::testing::TestWithParam<BadInput> {};

// Each refused run starts from two files: "plain", a regular file that the unwritable_directory
// case tries to use as a folder, and codes.txt, whose 1.5 line makes the bad_signal_file case
// fail. After the refusal the folder must hold only these two, so a refused run may leave no
// output folder and no partial files.
TEST_P(HdlCommandRefuses, WithAMessageAnExitCodeAndNoFiles) {
  const BadInput& bad = GetParam();
  ScratchDir dir;
  std::ofstream(dir.path() / "plain") << "a file, not a directory\n";
  std::ofstream(dir.path() / "codes.txt") << "5\n1.5\n";
  hdltest::ToolRun run = iirdesign(dir, bad.arguments);
  EXPECT_EQ(run.exitCode, bad.exitCode) << run.output;
  EXPECT_THAT(run.output, HasSubstr(bad.message));
  // Nothing beside the two files the test put there.
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"codes.txt", "plain"}));
}

// Each kind of refusal has its own exit code: 64 for a bad option, 2 for contradictory
// specifications, 3 for a refused order, 65 for a bad or missing signal file and 73 for a folder
// that cannot be created. The name cases cover both languages' identifier rules and reserved
// words, whatever --lang is chosen.
INSTANTIATE_TEST_SUITE_P(
    BadInput, HdlCommandRefuses,
    ::testing::Values(
        BadInput{"data_bits_too_few", "--lang verilog --out out --data-bits 1", 64, "--data-bits"},
        BadInput{"data_bits_too_many", "--lang vhdl --out out --data-bits 33", 64, "--data-bits"},
        BadInput{"word_length_too_short", "--lang verilog --out out --word-length 1", 64,
                 "--word-length must be 2..63"},
        BadInput{"word_length_too_long", "--lang verilog --out out --word-length 64", 64,
                 "--word-length must be 2..63"},
        BadInput{"unknown_language", "--lang systemc --out out", 64, "--lang"},
        BadInput{"name_with_a_digit_first", "--lang verilog --out out --name 2nd", 64,
                 "--name must be an identifier"},
        BadInput{"name_with_two_underscores", "--lang vhdl --out out --name a__b", 64,
                 "--name must be an identifier"},
        BadInput{"name_ending_in_an_underscore", "--lang vhdl --out out --name filter_", 64,
                 "--name must be an identifier"},
        BadInput{"name_with_a_dollar", "--lang verilog --out out --name 'a$b'", 64,
                 "--name must be an identifier"},
        BadInput{"name_a_verilog_word", "--lang vhdl --out out --name module", 64,
                 "reserved word of Verilog"},
        BadInput{"name_a_systemverilog_word", "--lang verilog --out out --name logic", 64,
                 "reserved word of Verilog"},
        BadInput{"name_a_vhdl_word_in_capitals", "--lang verilog --out out --name Entity", 64,
                 "reserved word of VHDL"},
        BadInput{"contradiction", "--lang verilog --out out --ap 50 --aa 40", 2,
                 "Противоречие в данных"},
        BadInput{"refused_order",
                 "--lang verilog --out out --type lowpass --fa 0.3 --fp 0.2999999 --aa 149", 3,
                 "Количество звеньев больше 20"},
        BadInput{"bad_signal_file", "--lang verilog --out out --signal file:codes.txt", 65,
                 "codes.txt"},
        BadInput{"missing_signal_file", "--lang vhdl --out out --signal file:nosuch.txt", 65,
                 "nosuch.txt"},
        BadInput{"unwritable_directory", "--lang verilog --out plain/out --word-length 8", 73,
                 "cannot create the folder plain/out: plain is not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace iir
