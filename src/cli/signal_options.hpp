// The test-signal options of the batch subcommands that run the hardware
// model (`simulate`, `hdl`): --data-bits --signal --amplitude --samples --zeros.
#pragma once

#include <ostream>
#include <string>

#include "hardware/signals.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

struct SignalOptions {
  int dataBits = 16;  // B, 2..32
  hw::SignalRequest request;
  bool samplesGiven = false;  // --samples was on the command line
};

// Adds the options to command, bound to options.
void addSignalOptions(CLI::App& command, SignalOptions& options);

// The help's lines on the signals, for a subcommand's footer.
extern const char* const kSignalHelp;

// Makes the signal the options ask for: kExitOk, or the exit code with the
// reason on err (kExitUsage for a malformed request or --samples with a file,
// kExitDataError for a file whose lines are not codes of B bits, that holds
// none or that cannot be read).
int signalFromOptions(const SignalOptions& options, hw::Signal& signal, std::ostream& err,
                      const std::string& command);
// The same as a source that produces the codes one at a time.
int signalFromOptions(const SignalOptions& options, hw::SignalSource& signal, std::ostream& err,
                      const std::string& command);

}  // namespace iir::cli
