// `iirdesign simulate …`: designs a filter and runs a test signal through the
// bit-true model of its distributed-arithmetic cascade, against the ideal
// cascade; prints a short summary or, with --json, everything.
#pragma once

#include <ostream>
#include <string>

#include "cli/signal_options.hpp"
#include "cli/spec_options.hpp"
#include "design/filter_record.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

struct SimulateOptions : SpecOptions {
  SignalOptions signal;
  std::string overflow = "saturate";  // saturate | wrap
  bool json = false;
};

// Adds the `simulate` subcommand and its options to app, bound to options.
CLI::App* addSimulateCommand(CLI::App& app, SimulateOptions& options);

// Designs, simulates and prints on out (errors on err); returns the exit code.
int runSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err);

// The simulation of a complete design at its word length, printed as the
// options ask; returns the exit code.
int simulateRecord(const FilterRecord& record, const SimulateOptions& options, std::ostream& out,
                   std::ostream& err);

}  // namespace iir::cli
