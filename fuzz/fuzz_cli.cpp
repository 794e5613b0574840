// The batch design's command line over arbitrary arguments: never crashes,
// always ends with one of the defined exit codes, and never starts the
// full-screen program for a `design` command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/design_command.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Reports and help go to standard output; keep the fuzzer's log readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are the NUL-separated pieces of the input, after `design`, so
  // the fuzzer explores option names, values and number texts alike (and
  // never reaches the plot command, which writes files where it is told).
  std::vector<std::string> args = {"iirdesign", "design"};
  std::string current;
  for (std::size_t i = 0; i < size && args.size() < 40; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) args.push_back(current);

  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto outcome = iir::cli::handleCommandLine(static_cast<int>(args.size()), argv.data());
  if (!outcome.exitCode) std::abort();
  switch (*outcome.exitCode) {
    case iir::cli::kExitOk:
    case iir::cli::kExitContradiction:
    case iir::cli::kExitRefused:
    case iir::cli::kExitUsage:
      return 0;
    default:
      std::abort();
  }
}
