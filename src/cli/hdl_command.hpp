// `iirdesign hdl`: the designed cascade as synthesizable Verilog or VHDL with
// a self-checking testbench whose vectors come from the bit-true model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/signal_options.hpp"
#include "cli/spec_options.hpp"
#include "design/filter_record.hpp"
#include "hardware/hdl_generator.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

// The options of `hdl` as given. Without design options the specification
// dialog's defaults apply (elliptic band-pass 0.2/0.3/0.7/0.8, Ap 0.1, Aa 45).
struct HdlOptions : SpecOptions {
  HdlOptions() : SpecOptions(withDefaults("hdl")) {}
  std::string language;  // verilog | vhdl
  std::string out;       // the folder
  bool force = false;    // overwrite files that no earlier run wrote
  std::string overflow = "saturate";
  std::string name = hw::kHdlDefaultName;  // the top module or entity
  int bitsPerCycle = 1;                    // K: bits of every word a section takes per clock
  SignalOptions signal;                    // B and the testbench's test signal
};

// Adds the `hdl` subcommand and its options to app, bound to options.
CLI::App* addHdlCommand(CLI::App& app, HdlOptions& options);

// Checks the options, designs, simulates the test signal in the bit-true
// model and writes the file set; returns the exit code.
int runHdl(const HdlOptions& options, std::ostream& out, std::ostream& err);

// The HDL of a complete design at its current word length, with the test
// vectors of `input` run through the bit-true model, written into dir as a
// set of files (output_files.hpp).
// Returns the exit code; the reason for a failure goes to err.
struct HdlJob {
  hw::HdlLanguage language = hw::HdlLanguage::Verilog;
  std::filesystem::path dir;
  bool force = false;
  std::string name = hw::kHdlDefaultName;
  int dataBits = 16;
  int bitsPerCycle = 1;
  hw::Overflow overflow = hw::Overflow::Saturate;
  std::string description;
  std::vector<std::int64_t> input;
};
int writeHdl(const FilterRecord& record, const HdlJob& job, std::ostream& out, std::ostream& err);

}  // namespace iir::cli
