// `iirdesign simulate …`: designs a filter and runs a test signal through the
// bit-true model of its distributed-arithmetic cascade, against the ideal
// cascade; prints a short summary or, with --json, everything.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/signal_options.hpp"
#include "cli/spec_options.hpp"
#include "design/filter_record.hpp"
#include "hardware/headroom.hpp"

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

// The headroom keys of a JSON answer: peak_gains (Σ|h| of each partial
// cascade, null where unbounded) and peak_gains_complete (false where a sum
// is only a lower bound).
nlohmann::ordered_json peakGainsJson(const std::vector<hw::PeakGain>& gains);

}  // namespace iir::cli
