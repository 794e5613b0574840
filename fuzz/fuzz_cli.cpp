// Every batch subcommand over arbitrary arguments: never crashes, and always
// ends with one of the documented exit codes (or, for a command line that
// names no subcommand, with the options to start the full-screen program,
// which the fuzzer does not start).
//
// The input is NUL-separated arguments. A first byte 1..5 picks the
// subcommand (design, plot, simulate, export, hdl) and 6 passes the
// arguments as they are; anything else runs `design`, so that inputs kept
// from before still mean what they meant. Files are written into a scratch
// folder of the fuzzer's own (so its corpus must be named by absolute
// paths), and a command line whose arguments could name a path outside it is
// skipped.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/exit_codes.hpp"

namespace {

const char* const kSubcommands[] = {"design", "plot", "simulate", "export", "hdl"};

// Arguments that stay inside the scratch folder and keep one run short: no
// absolute or parent path, no signal of more than a few thousand samples.
bool harmless(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.find('/') != std::string::npos || a.find("..") != std::string::npos) return false;
    if (a.rfind("~", 0) == 0) return false;
    const bool count = a.rfind("--samples", 0) == 0 || a.rfind("--zeros", 0) == 0;
    if (count && (a.size() > 14 || (i + 1 < args.size() && args[i + 1].size() > 4))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reports and help go to standard output; keep the fuzzer's log readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  static char scratch[] = "/tmp/iir_fuzz_cli_XXXXXX";
  if (::mkdtemp(scratch) == nullptr || ::chdir(scratch) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = {"iirdesign"};
  std::size_t from = 0;  // where the arguments start
  if (size > 0 && data[0] >= 1 && data[0] <= 5) {
    args.push_back(kSubcommands[data[0] - 1]);
    from = 1;
  } else if (size > 0 && data[0] == 6) {
    from = 1;
  } else {
    args.push_back("design");
  }
  std::string current;
  for (std::size_t i = from; i < size && args.size() < 40; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);
  if (!harmless(args)) return 0;

  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The commands' messages are dropped; the fuzzer's own log is on stderr.
  std::ostringstream messages;
  auto outcome = iir::cli::handleCommandLine(static_cast<int>(args.size()), argv.data(),
                                             std::cout, messages);
  if (!outcome.exitCode) {
    // Only a command line without a subcommand may start the program.
    if (from == 1 && data[0] == 6) return 0;
    std::abort();
  }
  using namespace iir::cli;
  switch (*outcome.exitCode) {
    case kExitOk:
    case kExitContradiction:
    case kExitRefused:
    case kExitNoResponse:
    case kExitWordLength:
    case kExitUsage:
    case kExitDataError:
    case kExitCantCreate:
    case kExitIoError:
      return 0;
    default:
      std::abort();
  }
}
