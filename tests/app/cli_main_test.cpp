// The iirdesign executable's command line, run as a subprocess: help,
// version, usage errors and the batch design's exit codes and output.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/design_command.hpp"
#include "support/design_defaults.hpp"
#include "support/files.hpp"

// Declared here so `posix_spawn` can hand the test's own environment to the child program
// unchanged.
extern char** environ;

namespace iir::cli {
namespace {

// `code` stays -1 when the program could not be started. A child killed by a signal gets 128 plus
// the signal number, the way a shell reports it; for example SIGSEGV (11) gives 139.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

using ::iir::testing::slurp;

// Runs the built program with args; stdout and stderr go through files so
// neither can block the other.
Outcome runBinary(const std::vector<std::string>& args) {
  // The folder holding the two capture files lives to the end of the function, so it still exists
  // when `slurp` reads them after the child has exited.
  const ::iir::testing::ScratchFolder dir("iir_cli_");
  std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so a program that reads it sees end of file at once
  // instead of waiting on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The program path doubles as argv[0]. The strings stay in `all`, so the `data()` pointers
  // collected below remain valid until `posix_spawn` has copied them.
  std::vector<std::string> all{IIR_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Outcome result;
  // `posix_spawn` returns an error number rather than setting errno; zero means the child started.
  int spawned = posix_spawn(&pid, IIR_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // EXPECT rather than ASSERT, so the function still returns an Outcome (with code -1) and the
  // caller's checks report what went wrong.
  EXPECT_EQ(spawned, 0) << IIR_BINARY;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Read only after `waitpid`, so both files are complete.
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

// A band-pass elliptic design with edges 0.2 < 0.3 < 0.7 < 0.8. The batch-design test compares its
// output with `runDesign(testing::dialogDefaults())`, so these values must describe the same
// design as those defaults.
const std::vector<std::string> kDefaultDesign = {
    "design", "--type", "bandpass", "--approx", "elliptic", "--fa1", "0.2",  "--fp1", "0.3",
    "--fp2",  "0.7",    "--fa2",    "0.8",      "--ap",     "0.1",   "--aa", "45"};

// Both vectors are taken by value, so `kDefaultDesign` is never changed.
std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(CliMain, HelpDocumentsEveryOptionAndVersionNamesTheProgram) {
  Outcome help = runBinary({"--help"});
  EXPECT_EQ(help.code, 0);
  // Each name only has to appear somewhere in the help text.
  for (const char* text :
       {"--printer", "--graphics", "--ega", "--version", "design", "plot", "Examples:"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  Outcome designHelp = runBinary({"design", "--help"});
  EXPECT_EQ(designHelp.code, 0);
  for (const char* text :
       {"--type", "--approx", "--fa ", "--fp ", "--fa1", "--fp1", "--fp2", "--fa2", "--ap", "--aa",
        "--word-length", "--report", "--json", "--encoding", "Example:"}) {
    EXPECT_NE(designHelp.out.find(text), std::string::npos) << text;
  }
  Outcome version = runBinary({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("iirdesign ") + IIR_VERSION + "\n");
}

TEST(CliMain, UsageErrorsExitSixtyFour) {
  // `args.back()` labels each failure, so every case ends in the word that makes it wrong. The
  // last case adds the low-pass option `--fa` to a band-pass design.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--graphics", "vga"},
      {"design", "--type", "lowpass"},
      with(kDefaultDesign, {"--report", "poles"}),
      with(kDefaultDesign, {"--json", "--report", "rom"}),
      with(kDefaultDesign, {"--word-length", "0"}),
      with(kDefaultDesign, {"--word-length", "16.5"}),
      with(kDefaultDesign, {"--fa", "0.1"}),
  };
  for (const auto& args : cases) {
    Outcome r = runBinary(args);
    EXPECT_EQ(r.code, kExitUsage) << args.back();
    EXPECT_FALSE(r.err.empty()) << args.back();
    // With --json the error goes to standard output as well, for scripts;
    // without it standard output stays empty.
    if (std::find(args.begin(), args.end(), "--json") != args.end()) {
      // `rfind(..., 0) == 0` tests a prefix: the JSON error object must come first and carry exit
      // 64.
      EXPECT_EQ(r.out.rfind("{\"error\":{\"exit\":64,", 0), 0u) << r.out;
    } else {
      EXPECT_EQ(r.out, "") << args.back();
    }
  }
}

TEST(CliMain, ContradictionAndRefusalExitCodes) {
  // Fp equal to Fa breaks the low-pass rule that Fp lies below Fa, so the design is rejected as
  // contradictory.
  Outcome contradiction = runBinary({"design", "--type", "lowpass", "--approx", "chebyshev", "--fa",
                                     "0.3", "--fp", "0.3", "--ap", "1", "--aa", "40"});
  EXPECT_EQ(contradiction.code, kExitContradiction);
  EXPECT_EQ(contradiction.err,
            "iirdesign design: Противоречие в данных: Fp must lie below Fa for a low-pass\n");
  // Only 0.005 of transition width against 120 dB needs 376 sections. That is more than the
  // 20-section limit, so the design is refused.
  Outcome refused = runBinary({"design", "--type", "lowpass", "--approx", "butterworth", "--fa",
                               "0.305", "--fp", "0.3", "--ap", "1", "--aa", "120"});
  EXPECT_EQ(refused.code, kExitRefused);
  EXPECT_EQ(refused.err,
            "iirdesign design: Количество звеньев больше 20: the order needs 376 sections, 20 is "
            "the limit\n");
}

TEST(CliMain, DesignPrintsWhatTheBatchDesignProduces) {
  Outcome r = runBinary(with(kDefaultDesign, {"--report", "parameters,coefficients,rom"}));
  ASSERT_EQ(r.code, 0) << r.err;
  std::ostringstream out, err;
  // The in-process design from the dialog defaults must match the subprocess output byte for byte.
  ASSERT_EQ(runDesign(testing::dialogDefaults(), out, err), 0);
  EXPECT_EQ(r.out, out.str());
  EXPECT_NE(r.out.find("Количество звеньев:"), std::string::npos);
  // ROM map lines end in CR LF.
  EXPECT_NE(r.out.find("Карта прошивки ПЗУ фильтра. Звено 0\r\n"), std::string::npos);

  Outcome cp866 = runBinary(with(kDefaultDesign, {"--report", "rom", "--encoding", "cp866"}));
  EXPECT_EQ(cp866.code, 0);
  // "Карта" in code page 866, and no UTF-8 left.
  EXPECT_NE(cp866.out.find("\x8A\xA0\xE0\xE2\xA0"), std::string::npos);
  EXPECT_EQ(cp866.out.find("\xD0"), std::string::npos);
}

}  // namespace
}  // namespace iir::cli
