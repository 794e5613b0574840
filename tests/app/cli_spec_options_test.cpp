// The shared specification options: one set of checks and messages for every
// subcommand, the default specification where a subcommand starts from it,
// and the help that shows defaults only where there are some.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/exit_codes.hpp"
#include "cli/spec_options.hpp"

namespace iir::cli {
namespace {

// Result of reading one subcommand's options: the exit code, the batch read, and what was written
// to the error stream.
struct Read {
  int code;
  BatchDesign batch;
  std::string err;
};

// Parses args as the options of a subcommand `name` and reads them.
Read read(SpecOptions options, std::vector<std::string> args) {
  CLI::App app{"", "iirdesign"};
  CLI::App* command = app.add_subcommand(options.command, "");
  addSpecOptions(*command, options);
  // Same reversal as CLI11 expects elsewhere: the subcommand name first, then the whole vector
  // last-first.
  args.insert(args.begin(), options.command);
  std::reverse(args.begin(), args.end());
  std::ostringstream err;
  try {
    app.parse(args);
  } catch (const CLI::ParseError&) {
    // A CLI11 failure gives only a placeholder message. The messages checked below are found in
    // err, so they come from readSpecOptions, not from parsing.
    return {kExitUsage, {}, "parse error"};
  }
  // readSpecOptions sets exitCode and writes any refusal to err.
  BatchDesign batch = readSpecOptions(options, err);
  const int code = batch.exitCode;
  return {code, std::move(batch), err.str()};
}

TEST(CliSpecOptions, TheDefaultSpecificationFillsWhatIsNotGiven) {
  const Read plain = read(SpecOptions::withDefaults("plot"), {});
  ASSERT_EQ(plain.code, kExitOk) << plain.err;
  EXPECT_EQ(plain.batch.spec.type, FilterType::BandPass);
  EXPECT_EQ(plain.batch.spec.approximation, Approximation::Elliptic);
  // Edges are ordered Fa1, Fa2, Fp1, Fp2, so {0.2, 0.8, 0.3, 0.7} means Fa1 0.2, Fa2 0.8, Fp1 0.3,
  // Fp2 0.7.
  EXPECT_EQ(plain.batch.spec.edges, (Edges{0.2L, 0.8L, 0.3L, 0.7L}));
  EXPECT_EQ(plain.batch.spec.ap, 0.1L);
  EXPECT_EQ(plain.batch.spec.aa, 45.0L);
  // With nothing typed, no edge is marked as entered.
  EXPECT_EQ(plain.batch.entered, (std::array<bool, 4>{}));

  const Read one = read(SpecOptions::withDefaults("plot"), {"--fp2", "0.75"});
  ASSERT_EQ(one.code, kExitOk) << one.err;
  EXPECT_EQ(one.batch.spec.edges[kFp2], 0.75L);
  // Only the given edge is marked: --fp2 sets slot 3 alone.
  EXPECT_EQ(one.batch.entered, (std::array<bool, 4>{false, false, false, true}));

  // For a low-pass type, --fa and --fp fill the Fa1 and Fp1 slots.
  const Read lowPass =
      read(SpecOptions::withDefaults("plot"), {"--type", "lowpass", "--fa", "0.4", "--fp", "0.3"});
  ASSERT_EQ(lowPass.code, kExitOk) << lowPass.err;
  EXPECT_EQ(lowPass.batch.spec.edges[kFa1], 0.4L);
  EXPECT_EQ(lowPass.batch.spec.edges[kFp1], 0.3L);
}

// Each refusal must read the same under every subcommand: "iirdesign <command>: " then the
// message, plus a pointer to that command's help. --fa is refused because the default type is
// bandpass; "0,3" is refused for its comma.
TEST(CliSpecOptions, EverySubcommandRefusesAlikeInItsOwnName) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--type", "lowpass", "--fp", "0.3"}, "--fa is required for --type lowpass"},
      {{"--type", "highpass", "--fa", "0.3", "--fp", "0.4", "--fa1", "0.1"},
       "--fa1 does not apply to --type highpass"},
      {{"--fa", "0.1"}, "--fa does not apply to --type bandpass"},
      {{"--fp1", "0,3"}, "--fp1 '0,3' is not a number"},
      {{"--word-length", "256"}, "--word-length must lie in 1..255"},
  };
  for (const char* command : {"design", "plot", "simulate"}) {
    for (const Case& c : cases) {
      SpecOptions options = SpecOptions::withDefaults(command);
      const Read r = read(options, c.args);
      EXPECT_EQ(r.code, kExitUsage) << c.message;
      EXPECT_NE(r.err.find(std::string("iirdesign ") + command + ": " + c.message),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(std::string("Run 'iirdesign ") + command + " --help'"),
                std::string::npos)
          << r.err;
    }
  }
}

TEST(CliSpecOptions, WithoutDefaultsTheSpecificationIsRequired) {
  SpecOptions options;
  // Without defaults, a missing --type is refused. A band-pass type missing one edge names that
  // edge.
  EXPECT_EQ(read(options, {"--approx", "elliptic", "--ap", "1", "--aa", "40"}).code, kExitUsage);
  const Read missingEdge =
      read(options, {"--type", "bandpass", "--approx", "elliptic", "--fa1", "0.2", "--fp1", "0.3",
                     "--fp2", "0.7", "--ap", "1", "--aa", "40"});
  EXPECT_EQ(missingEdge.code, kExitUsage);
  EXPECT_NE(missingEdge.err.find("--fa2 is required for --type bandpass"), std::string::npos)
      << missingEdge.err;
}

// The help shows a default only for what has one: never for --fa and --fp,
// which the low- and high-pass types require.
TEST(CliSpecOptions, HelpShowsOnlyRealDefaults) {
  for (bool defaults : {false, true}) {
    SpecOptions options = defaults ? SpecOptions::withDefaults("plot") : SpecOptions{};
    CLI::App app{"", "iirdesign"};
    CLI::App* command = app.add_subcommand("plot", "");
    addSpecOptions(*command, options);
    const std::string help = command->help();
    // The trailing space in "--fa TEXT " tells the bare option apart from "--fa1" and from a "--fa
    // TEXT=" default.
    for (const char* required : {"--fa TEXT ", "--fp TEXT "})
      EXPECT_NE(help.find(required), std::string::npos) << required << '\n' << help;
    EXPECT_EQ(help.find("--fa TEXT="), std::string::npos) << help;
    EXPECT_EQ(help.find("--fp TEXT="), std::string::npos) << help;
    EXPECT_EQ(help.find("--fa1 TEXT=0.2") != std::string::npos, defaults) << help;
    EXPECT_EQ(help.find("--aa TEXT=45") != std::string::npos, defaults) << help;
    EXPECT_EQ(help.find("=bandpass") != std::string::npos, defaults) << help;
  }
}

TEST(CliExitCodes, OneExplanationForEveryCode) {
  const std::string help =
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitNoResponse, kExitWordLength,
                     kExitUsage, kExitDataError, kExitCantCreate, kExitIoError});
  // rfind at position 0 equal to 0 means the help begins with this prefix.
  EXPECT_EQ(help.rfind("Exit codes: 0 ", 0), 0u) << help;
  for (const char* part : {"2 contradictory values", "3 more than 20 sections", "4 word length",
                           "5 no word length up to 63", "64 usage", "65 bad input data",
                           "73 a file could not be written,",
                           "74 standard output could not be written."}) {
    EXPECT_NE(help.find(part), std::string::npos) << part << '\n' << help;
  }
  std::istringstream lines(help);
  // No line of the exit-code help may run past 80 characters.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace iir::cli
