// The program's command line: options of the full-screen program and the
// batch subcommands design, plot, simulate, export and hdl.
#pragma once

#include <optional>
#include <ostream>

#include "session/app_options.hpp"

namespace iir::cli {

// What the command line asks for: either an exit code (help, version, a
// usage error, or a batch subcommand that has run) or the options to start
// the full-screen program with.
struct CommandLineOutcome {
  std::optional<int> exitCode;
  AppOptions application;
};

// Parses argv and runs a batch subcommand if one is named, with its output
// on out and its messages on err. The subcommand succeeds only when out has
// taken everything it wrote (kExitIoError otherwise).
CommandLineOutcome handleCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

// The same on standard output and standard error.
CommandLineOutcome handleCommandLine(int argc, char** argv);

}  // namespace iir::cli
