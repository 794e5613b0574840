// Specifications kept in files: the design's JSON record reads back as the
// specification it came from, the command line overrides the file, and a
// file that is not a specification is refused with its key and line before
// anything is designed.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/design_command.hpp"
#include "cli/exit_codes.hpp"
#include "cli/simulate_command.hpp"
#include "cli/spec_file.hpp"
#include "support/scratch_dir.hpp"

namespace iir::cli {
namespace {

// The reader keeps each edge and level as the text it was written as, not as a converted number.
// "fp2": null reads as an absent edge. Keys that only record a result ("refused", "order",
// "sections", "rom") are accepted and dropped, whatever they hold, while min_word_length is read.
TEST(CliSpecFile, ReadsTheSpecificationKeysAndSkipsTheResults) {
  const SpecFileReading r = readSpecFile(
      "{\"type\": \"bandstop\", \"approximation\": \"chebyshev\", \"refused\": false,\n"
      " \"edges\": {\"fa1\": 3.00000000000000000011e-01, \"fa2\": 0.7, \"fp1\": 0.2, \"fp2\": "
      "null},\n"
      " \"ap\": 1, \"aa\": 40.5, \"order\": 4, \"word_length\": 16,\n"
      " \"sections\": [{\"a0\": 1, \"b\": [1, {\"x\": null}]}], \"rom\": [[1, 2], [3]],\n"
      " \"min_word_length\": 12}");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.spec.type, "bandstop");
  EXPECT_EQ(r.spec.approximation, "chebyshev");
  // The texts as written, so that 21 digits read back to the same extended real.
  EXPECT_EQ(r.spec.edges[0], "3.00000000000000000011e-01");
  EXPECT_EQ(r.spec.edges[1], "0.7");
  EXPECT_EQ(r.spec.edges[2], "0.2");
  EXPECT_EQ(r.spec.edges[3], std::nullopt);
  EXPECT_EQ(r.spec.edgeLines[0], 2);
  EXPECT_EQ(r.spec.ap, "1");
  EXPECT_EQ(r.spec.aa, "40.5");
  EXPECT_EQ(r.spec.wordLength, 16);
  EXPECT_EQ(r.spec.minWordLength, 12);
}

TEST(CliSpecFile, NamesTheKeyAndTheLineOfWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"type\": \"lowpass\",\n \"colour\": 1}",
       "line 2: \"colour\" is not a specification key (type, approximation, edges, ap, aa, "
       "word_length) nor a result of a design"},
      {"{\n\n \"ap\": \"1\"}", "line 3: \"ap\" must be a number, not a string"},
      {"{\"aa\": [40]}", "line 1: \"aa\" must be a number, not an array"},
      {"{\"type\": \"notch\"}",
       "line 1: \"type\" must be one of lowpass, highpass, bandpass, bandstop, not \"notch\""},
      {"{\"approximation\": 3}", "line 1: \"approximation\" must be a string, not a number"},
      {"{\"edges\": {\"fa1\": 0.2,\n \"fb\": 0.3}}",
       "line 2: \"edges\" has no key \"fb\" (fa1, fa2, fp1, fp2)"},
      {"{\"edges\": {\n \"fp1\": \"0.3\"}}",
       "line 2: \"edges.fp1\" must be a number or null, not a string"},
      {"{\"edges\": [0.2, 0.3]}", "line 1: \"edges\" must be an object, not an array"},
      {"{\"ap\": 1,\n \"ap\": 2}", "line 2: \"ap\" is given twice"},
      {"{\"word_length\": 16.5}",
       "line 1: \"word_length\" must be a whole number 1..255, not 16.5"},
      {"{\"word_length\": 0}", "line 1: \"word_length\" must be a whole number 1..255, not 0"},
      {"{\"word_length\": true}",
       "line 1: \"word_length\" must be a whole number 1..255, not a boolean"},
      {"{\"ap\": 1,\n\"aa\": 1e99999}", "line 2: number overflow parsing '1e99999'"},
      {"[1]", "line 1: the file must hold one JSON object, not an array"},
      {"\"lowpass\"", "line 1: the file must hold one JSON object"},
  };
  for (const Case& c : cases) {
    // The failing text is streamed after the check, so a mismatch shows which case it was.
    EXPECT_EQ(readSpecFile(c.text).error, c.error) << c.text;
  }
  // Malformed JSON: the reader's own account of where it stopped.
  const std::string truncated = readSpecFile("{\"type\": \"lowpass\",\n \"ap\": 1,").error;
  EXPECT_NE(truncated.find("line 2"), std::string::npos) << truncated;
  EXPECT_EQ(truncated.find("[json.exception"), std::string::npos) << truncated;
  // Empty text is refused as well, with some message.
  EXPECT_NE(readSpecFile("").error, "");
}

// Outcome of one in-process run. The code stays -1 unless the parse fails or execute returns.
struct CommandRun {
  int code = -1;
  std::string out, err;
};

// A subcommand parsed and run in process, as the program does it.
template <typename Options, typename Add, typename Execute>
CommandRun runCommand(Options options, Add add, Execute execute, std::vector<std::string> args) {
  CLI::App app{"", "iirdesign"};
  CLI::App* command = add(app, options);
  // CLI11 takes a vector of arguments last-first, so the subcommand name goes in front and the
  // whole vector is then reversed.
  args.insert(args.begin(), command->get_name());
  std::reverse(args.begin(), args.end());
  CommandRun run;
  // A parse error ends the run with the usage exit code and CLI11's message; execute is never
  // called, so out stays empty.
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    run.code = kExitUsage;
    run.err = e.what();
    return run;
  }
  // execute writes into string streams, so the tests can compare output byte for byte.
  std::ostringstream out, err;
  run.code = execute(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Each call starts from a fresh default options object, so no option value carries over from an
// earlier run.
CommandRun design(const std::vector<std::string>& args) {
  return runCommand(DesignOptions{}, addDesignCommand, runDesign, args);
}
CommandRun simulate(const std::vector<std::string>& args) {
  return runCommand(SimulateOptions{}, addSimulateCommand, runSimulate, args);
}

class CliSpecFileRun : public testing::ScratchDirTest {
 protected:
  CliSpecFileRun() : ScratchDirTest("iir_spec_file_") {}
  // The file is written in binary mode, so the text lands byte for byte with no newline
  // translation. A second write under the same name replaces the first. The returned path is what
  // --spec takes.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
};

// What `design --json` writes designs the same filter again, byte for byte:
// every type, a word length of its own, a searched one, and a refused order.
TEST_F(CliSpecFileRun, TheDesignRecordReplaysByteForByte) {
  const std::vector<std::vector<std::string>> designs = {
      {"--type", "lowpass", "--approx", "elliptic", "--fa", "0.3", "--fp", "0.2", "--ap", "1",
       "--aa", "40"},
      {"--type", "highpass", "--approx", "butterworth", "--fa", "0.2", "--fp", "0.35", "--ap",
       "0.5", "--aa", "30", "--word-length", "14"},
      {"--type", "bandpass", "--approx", "elliptic", "--fa1", ".2", "--fp1", ".3", "--fp2", ".7",
       "--fa2", ".8", "--ap", ".1", "--aa", "45", "--min-word-length"},
      {"--type", "bandstop", "--approx", "chebyshev", "--fa1", "0.3", "--fp1", "0.2", "--fp2",
       "0.8", "--fa2", "0.7", "--ap", "2.5E-1", "--aa", "35"},
      {"--type", "lowpass", "--approx", "butterworth", "--fa", "0.201", "--fp", "0.2", "--ap",
       "0.01", "--aa", "140"},
  };
  // args is a copy, so appending --json leaves the table untouched.
  for (std::vector<std::string> args : designs) {
    args.push_back("--json");
    const CommandRun original = design(args);
    // Even a refused design must print its JSON record, since that record is what gets replayed.
    ASSERT_FALSE(original.out.empty()) << original.err;
    // The same name is reused on every pass, so each design overwrites the previous record.
    const std::string file = write("d.json", original.out);
    // Only the file is given, so every specification value must come from the record. The exit
    // codes are compared rather than expected to be kExitOk, because the last design is refused.
    const CommandRun replay = design({"--spec", file, "--json"});
    EXPECT_EQ(replay.code, original.code) << replay.err;
    EXPECT_EQ(replay.out, original.out);
  }
}

TEST_F(CliSpecFileRun, TheCommandLineOverridesTheFile) {
  const std::string file = write(
      "lp.json",
      "{\"type\": \"lowpass\", \"approximation\": \"elliptic\",\n"
      " \"edges\": {\"fa1\": 0.3, \"fp1\": 0.2}, \"ap\": 1, \"aa\": 40, \"word_length\": 12}");
  const CommandRun fromFile = design({"--spec", file, "--json"});
  // The command line replaces aa, word length and approximation, and --fp replaces the file's fp1
  // (0.2 becomes 0.25). fa1 0.3 and ap 1 still come from the file. The result must equal a run
  // given all of those values directly.
  const CommandRun overridden = design({"--spec", file, "--aa", "50", "--word-length", "20",
                                        "--approx", "chebyshev", "--fp", "0.25", "--json"});
  const CommandRun direct =
      design({"--type", "lowpass", "--approx", "chebyshev", "--fa", "0.3", "--fp", "0.25", "--ap",
              "1", "--aa", "50", "--word-length", "20", "--json"});
  ASSERT_EQ(fromFile.code, kExitOk) << fromFile.err;
  // The JSON output has no space after colons, and another key follows word_length.
  EXPECT_NE(fromFile.out.find("\"word_length\":12,"), std::string::npos) << fromFile.out;
  ASSERT_EQ(overridden.code, kExitOk) << overridden.err;
  EXPECT_EQ(overridden.out, direct.out);

  // A subcommand that starts from the default specification takes the file's instead.
  const CommandRun simulated = simulate({"--spec", file, "--json"});
  const CommandRun simulatedDirect =
      simulate({"--type", "lowpass", "--approx", "elliptic", "--fa", "0.3", "--fp", "0.2", "--ap",
                "1", "--aa", "40", "--word-length", "12", "--json"});
  ASSERT_EQ(simulated.code, kExitOk) << simulated.err;
  EXPECT_EQ(simulated.out, simulatedDirect.out);

  // A file may leave out what the command line gives, but not what neither gives.
  const std::string partial = write("partial.json",
                                    "{\"type\": \"lowpass\", \"edges\": {\"fa1\": "
                                    "0.3, \"fp1\": 0.2}, \"ap\": 1, \"aa\": 40}");
  EXPECT_EQ(design({"--spec", partial, "--approx", "butterworth", "--json"}).code, kExitOk);
  const CommandRun missing = design({"--spec", partial, "--json"});
  EXPECT_EQ(missing.code, kExitUsage);
  EXPECT_NE(missing.err.find("--approx"), std::string::npos) << missing.err;
}

TEST_F(CliSpecFileRun, ABadFileIsAUsageErrorAndNothingIsDesigned) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"unknown.json", "{\"type\": \"lowpass\",\n\"approximation\": \"elliptic\",\n\"gain\": 2}",
       "line 3: \"gain\" is not a specification key"},
      {"type.json", "{\"type\": \"lowpass\",\n \"aa\": \"40\"}", "line 2: \"aa\" must be a number"},
      {"malformed.json", "{\"type\": \"lowpass\"\n \"aa\": 40}", "parse error at line 2"},
      {"foreign.json",
       "{\"type\": \"lowpass\", \"approximation\": \"elliptic\", \"ap\": 1, \"aa\": 40,\n"
       " \"edges\": {\"fa1\": 0.3, \"fp1\": 0.2,\n \"fp2\": 0.4}}",
       "line 3: \"edges.fp2\" does not apply to type lowpass"},
  };
  for (const Case& c : cases) {
    const std::string file = write(c.name, c.text);
    // Every bad file is tried through both design and simulate, and both must refuse it the same
    // way.
    for (const CommandRun& r : {design({"--spec", file, "--json"}), simulate({"--spec", file})}) {
      EXPECT_EQ(r.code, kExitUsage) << c.name;
      // Empty output shows the file was refused before any design or simulation printed anything.
      EXPECT_EQ(r.out, "") << c.name;
      // The message is prefixed with "--spec: <path>, " so the user sees which file and which
      // option failed.
      EXPECT_NE(r.err.find("--spec: " + file + ", " + c.message), std::string::npos)
          << c.name << '\n'
          << r.err;
    }
  }
  // A path that does not exist and a directory are both reported as "cannot be read".
  for (const std::string& unreadable : {path("absent.json"), dir_.string()}) {
    const CommandRun r = design({"--spec", unreadable});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find("--spec: " + unreadable + ", cannot be read"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace iir::cli
