// `iirdesign export --format coe|mif|hex|vhdl|c|sos --out DIR …`: designs a
// filter and writes its ROM words and coefficients at word length W for
// FPGA memory tools, HDL and firmware.
#pragma once

#include <ostream>
#include <string>

#include "cli/spec_options.hpp"
#include "specification/specification.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

struct ExportOptions : SpecOptions {
  std::string format;
  std::string out;
  bool force = false;  // overwrite files that no earlier run wrote
};

// Adds the `export` subcommand and its options to app, bound to options.
CLI::App* addExportCommand(CLI::App& app, ExportOptions& options);

// Designs and writes the files, naming each on out (errors on err); returns
// the exit code (kExitCantCreate when a file cannot be written).
int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err);

// "elliptic bandpass, Fa1 0.2, Fp1 0.3, Fp2 0.7, Fa2 0.8, Ap 0.1 dB, Aa 45 dB":
// the design, for the files' comment lines.
std::string designLabel(const Specification& spec);

}  // namespace iir::cli
