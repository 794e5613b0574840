// The hardware subcommands in process: `simulate` against the bit-true model
// it wraps, `export` and its write failures, `design --min-word-length`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/design_command.hpp"
#include "cli/exit_codes.hpp"
#include "cli/export_command.hpp"
#include "cli/output_files.hpp"
#include "cli/simulate_command.hpp"
#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/signals.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"
#include "support/files.hpp"

namespace iir::cli {
namespace {

namespace fs = std::filesystem;

// The exit code and the text written to each stream.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// An elliptic low-pass Fa 0.3, Fp 0.2, Ap 1, Aa 60 into the options.
template <typename Options>
Options ellipticLowPass(Options o) {
  o.type = "lowpass";
  o.approximation = "elliptic";
  o.fa = "0.3";
  o.fp = "0.2";
  o.ap = "1";
  o.aa = "60";
  return o;
}

// The same specification designed directly and quantised to W bits, for comparison with what the
// commands compute.
FilterRecord ellipticLowPassRecord(int W) {
  auto record =
      designFilter(Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60);
  record = quantised(record, W);
  return record;
}

// A 14-bit word and 12 data bits, with the same signal request that the model check below passes
// to makeSignal.
SimulateOptions simulateOptions() {
  SimulateOptions o = ellipticLowPass(SimulateOptions{});
  o.command = "simulate";
  o.wordLength = 14;
  o.signal.dataBits = 12;
  o.signal.request = {"sine:0.1", 0.5, 64, 40};
  return o;
}

Outcome simulate(const SimulateOptions& o) {
  std::ostringstream out, err;
  const int code = runSimulate(o, out, err);
  return {code, out.str(), err.str()};
}

TEST(CliSimulate, JsonIsTheBitTrueModelOfTheDesign) {
  // The JSON must equal an independent run of the bit-true model, for both overflow modes.
  for (const char* overflow : {"saturate", "wrap"}) {
    SimulateOptions o = simulateOptions();
    o.overflow = overflow;
    o.json = true;
    const Outcome r = simulate(o);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto j = nlohmann::json::parse(r.out);

    auto record = ellipticLowPassRecord(14);
    const hw::DaCascade c = hw::daCascade(record);
    const hw::Signal s = hw::makeSignal({"sine:0.1", 0.5, 64, 40}, 12);
    const hw::SimulationResult want =
        hw::simulate(c, s.codes, 12,
                     std::string(overflow) == "wrap" ? hw::Overflow::Wrap : hw::Overflow::Saturate);
    EXPECT_EQ(j["data_bits"], 12);
    EXPECT_EQ(j["word_length"], 14);
    EXPECT_EQ(j["input"].get<std::vector<std::int64_t>>(), s.codes);
    EXPECT_EQ(j["output"].get<std::vector<std::int64_t>>(), want.output);
    EXPECT_EQ(j["overflows"].get<std::vector<std::uint64_t>>(), want.overflows);
    // SNR and largest error compare the simulated output with the ideal output for the same codes
    // and data bits.
    const hw::Accuracy a = hw::accuracy(want.output, hw::idealOutput(c, s.codes, 12), 12);
    EXPECT_NEAR(j["snr_db"].get<double>(), static_cast<double>(a.snrDb), 1e-9);
    EXPECT_NEAR(j["largest_error"].get<double>(), static_cast<double>(a.largestError), 1e-12);
    // The limit-cycle search on the model's output uses the same 40 as the request's last field.
    const hw::LimitCycle l = hw::findLimitCycle(want.output, 40);
    EXPECT_EQ(j["limit_cycle"]["checked"], true);
    EXPECT_EQ(j["limit_cycle"]["present"], l.present);
    EXPECT_EQ(j["limit_cycle"]["period"], l.period);
    EXPECT_EQ(j["limit_cycle"]["peak"], l.peak);
    const std::vector<hw::PeakGain> gains = hw::partialCascadeGains(c);
    ASSERT_EQ(j["peak_gains"].size(), gains.size());
    for (std::size_t k = 0; k < gains.size(); ++k) {
      EXPECT_NEAR(j["peak_gains"][k].get<double>(), static_cast<double>(gains[k].gain), 1e-12);
    }
    EXPECT_EQ(j["peak_gains_complete"], true);
  }
}

TEST(CliSimulate, SummaryWithoutSamples) {
  // Without --json only a short summary is printed: six lines at most and no samples.
  const Outcome r = simulate(simulateOptions());
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("W = 14 bits"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("B = 12 data bits"), std::string::npos);
  EXPECT_NE(r.out.find("Overflows: "), std::string::npos);
  EXPECT_NE(r.out.find("SNR "), std::string::npos);
  EXPECT_NE(r.out.find("Limit cycle: "), std::string::npos);
  EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 6);
}

TEST(CliSimulate, BadSignalFilesAndRequests) {
  const ::iir::testing::ScratchFolder folder("iir_cli_codes_");
  const fs::path file = folder / "iir_cli_codes.txt";
  std::ofstream(file) << "12\n40000\n";
  SimulateOptions o = simulateOptions();
  o.signal.request.signal = "file:" + file.string();
  o.signal.dataBits = 16;
  Outcome r = simulate(o);
  EXPECT_EQ(r.code, kExitDataError);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find(":2: the code 40000 is outside -32768..32767"), std::string::npos) << r.err;

  // An unknown signal name is a usage error, not a data error.
  o.signal.request.signal = "chirp";
  r = simulate(o);
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("unknown signal"), std::string::npos) << r.err;

  // A file of blank lines holds no samples and is a data error.
  std::ofstream(file, std::ios::trunc) << "\n\n";
  o = simulateOptions();
  o.signal.request.signal = "file:" + file.string();
  r = simulate(o);
  EXPECT_EQ(r.code, kExitDataError);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("iir_cli_codes.txt: no samples"), std::string::npos) << r.err;

  o = simulateOptions();
  o.ap = "70";  // Ap above Aa: the design's own refusal comes first
  EXPECT_EQ(simulate(o).code, kExitContradiction);
}

// ---- export ---------------------------------------------------------------

TEST(CliExport, WritesTheFilesAndNamesThem) {
  // One file per section plus the manifest, which the count skips; each written path must appear
  // on standard output.
  const ::iir::testing::ScratchFolder scratch("iir_cli_export_");
  const fs::path dir = scratch / "out";
  ExportOptions o = ellipticLowPass(ExportOptions{});
  o.command = "export";
  o.wordLength = 16;
  o.format = "mif";
  o.out = dir.string();
  std::ostringstream out, err;
  ASSERT_EQ(runExport(o, out, err), kExitOk) << err.str();
  const std::size_t sections = hw::daCascade(ellipticLowPassRecord(16)).sections.size();
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() == kFileSetManifest) continue;
    ++files;
    EXPECT_NE(out.str().find(entry.path().string()), std::string::npos);
    std::ifstream in(entry.path());
    std::string first;
    std::getline(in, first);
    // Each file starts with a header naming its section, taken from the file stem after its first
    // five characters, then the specification with W and romIntegerBits as Er.
    EXPECT_EQ(first, "-- iirdesign ROM of section " + entry.path().stem().string().substr(5) +
                         ": elliptic lowpass, Fa 0.3, Fp 0.2, Ap 1 dB, Aa 60 dB; W = 16, Er = " +
                         std::to_string(ellipticLowPassRecord(16).romIntegerBits()));
  }
  EXPECT_EQ(files, sections);
}

TEST(CliExport, UnwritableDirectoryIsExit73) {
  const ::iir::testing::ScratchFolder scratch("iir_cli_export_blocker_");
  const fs::path blocker = scratch / "blocker";
  // A plain file where a folder should be makes creating out beneath it fail, giving
  // kExitCantCreate and nothing on standard output.
  std::ofstream(blocker) << "a file, not a directory";
  ExportOptions o = ellipticLowPass(ExportOptions{});
  o.command = "export";
  o.format = "sos";
  o.out = (blocker / "out").string();
  std::ostringstream out, err;
  EXPECT_EQ(runExport(o, out, err), kExitCantCreate);
  EXPECT_NE(err.str().find("iirdesign export: cannot create the folder"), std::string::npos)
      << err.str();
  EXPECT_TRUE(out.str().empty());
}

// ---- the subcommands on the command line ------------------------------------

Outcome commandLine(std::vector<std::string> args) {
  args.insert(args.begin(), "iirdesign");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  auto* oldOut = std::cout.rdbuf(out.rdbuf());
  auto* oldErr = std::cerr.rdbuf(err.rdbuf());
  const CommandLineOutcome o = handleCommandLine(static_cast<int>(args.size()), argv.data());
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return {o.exitCode.value_or(-1), out.str(), err.str()};
}

// The elliptic low-pass of ellipticLowPass as command-line flags.
const std::vector<std::string> kLowPassArgs = {"--type", "lowpass", "--approx", "elliptic",
                                               "--fa",   "0.3",     "--fp",     "0.2",
                                               "--ap",   "1",       "--aa",     "60"};

// Subcommand words, then the specification flags, then the extra flags.
std::vector<std::string> withSpec(std::vector<std::string> head, std::vector<std::string> tail) {
  head.insert(head.end(), kLowPassArgs.begin(), kLowPassArgs.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(CliHardwareCommands, RegisteredWithTheirHelp) {
  for (const char* name : {"simulate", "export"}) {
    const Outcome r = commandLine({name, "--help"});
    EXPECT_EQ(r.code, kExitOk) << name;
    EXPECT_NE(r.out.find("Exit codes"), std::string::npos) << r.out;
  }
  // Data bits of 40, overflow mode clip and export format bin are each refused as usage errors.
  Outcome r = commandLine(withSpec({"simulate"}, {"--data-bits", "40"}));
  EXPECT_EQ(r.code, kExitUsage);
  r = commandLine(withSpec({"simulate"}, {"--overflow", "clip"}));
  EXPECT_EQ(r.code, kExitUsage);
  r = commandLine(withSpec({"export"}, {"--format", "bin", "--out", "x"}));
  EXPECT_EQ(r.code, kExitUsage);
  // Every hardware output holds words of 2..63 bits.
  for (const char* W : {"1", "64"}) {
    // Words of 1 and 64 bits fall outside 2..63 and are refused with that range named.
    r = commandLine(withSpec({"export"}, {"--format", "hex", "--out", "x", "--word-length", W}));
    EXPECT_EQ(r.code, kExitUsage) << W;
    EXPECT_NE(r.err.find("--word-length must be 2..63"), std::string::npos) << r.err;
  }
  // A step of 8 samples gives 8 output samples.
  r = commandLine(withSpec({"simulate"}, {"--json", "--samples", "8", "--signal", "step"}));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["output"].size(), 8u);
}

TEST(CliHardwareCommands, DesignAtTheMinimumWordLength) {
  // --min-word-length designs at the smallest W found and reports it as both min_word_length and
  // word_length.
  const Outcome r = commandLine(withSpec({"design"}, {"--min-word-length", "--json"}));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  // record goes through minWordLength before its ROM word is compared with the JSON, which holds
  // the words at W.
  auto record = ellipticLowPassRecord(63);
  const int W = hw::minWordLength(record);
  ASSERT_GT(W, 0);
  EXPECT_EQ(j["min_word_length"], W);
  EXPECT_EQ(j["word_length"], W);
  EXPECT_EQ(j["rom"][0][31], record.rom[0][31]);  // the ROM words at that W

  // A fixed --word-length contradicts --min-word-length and is a usage error.
  EXPECT_EQ(commandLine(withSpec({"design"}, {"--min-word-length", "--word-length", "12"})).code,
            kExitUsage);

  // A fresh record for minWordLengths, which also gives the coefficient-table answer.
  auto again = ellipticLowPassRecord(63);
  const hw::MinWordLengths both = hw::minWordLengths(again);
  EXPECT_EQ(j["min_word_length_coefficients"], both.coefficientTable);
  // One peak gain per section.
  EXPECT_EQ(j["peak_gains"].size(), record.lastSection + 1u);

  // Text mode: both answers on the first line, the headroom on the next.
  const Outcome text = commandLine(withSpec({"design"}, {"--min-word-length", "--report", "rom"}));
  EXPECT_EQ(text.code, kExitOk) << text.err;
  EXPECT_EQ(text.out.rfind("Minimum word length: " + std::to_string(W) +
                               " bits for the ROM words (hardware), " +
                               std::to_string(both.coefficientTable) +
                               " bits for the coefficient table (software).\nHeadroom: ",
                           0),
            0u)
      << text.out;
}

TEST(CliSimulate, SignalFilesOnTheCommandLine) {
  const ::iir::testing::ScratchFolder folder("iir_cli_codes_args_");
  const fs::path file = folder / "codes.txt";
  // The file sets the number of samples: --samples with it is an error.
  std::ofstream(file) << "1\n2\n";
  Outcome r =
      commandLine(withSpec({"simulate"}, {"--signal", "file:" + file.string(), "--samples", "9"}));
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("--samples does not apply to file:"), std::string::npos) << r.err;
  r = commandLine(withSpec({"simulate"}, {"--signal", "file:" + file.string(), "--json"}));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["input"], (std::vector<int>{1, 2}));
  // An endless input is refused at its first line, quoted escaped.
  r = commandLine(withSpec({"simulate"}, {"--signal", "file:/dev/zero"}));
  EXPECT_EQ(r.code, kExitDataError);
  EXPECT_NE(r.err.find("\"\\x00\\x00"), std::string::npos) << r.err;
  EXPECT_LT(r.err.size(), 300u);
}

}  // namespace
}  // namespace iir::cli
