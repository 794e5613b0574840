// The batch design: `iirdesign design …` designs a filter from command-line
// options and prints its reports or a JSON record of the design.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_codes.hpp"
#include "cli/spec_options.hpp"
#include "design/filter_record.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

// The options as given: the specification's, then what to print.
struct DesignOptions : SpecOptions {
  std::vector<std::string> reports;
  bool json = false;
  std::optional<std::string> encoding;  // of the reports: utf-8 (the default) | cp866
  bool minWordLength = false;           // quantise at the shortest word that meets the mask
};

// Adds the `design` subcommand and its options to app, bound to options.
CLI::App* addDesignCommand(CLI::App& app, DesignOptions& options);

// Checks the options, designs, and prints what they ask for on out (errors on
// err); returns the exit code.
int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err);

// The JSON record of a design: keys type, approximation, refused, order,
// last_section, word_length, ap, aa, achieved_attenuation, edges, sections,
// quantised, rom_integer_bits, rom, rom_hex (the ROM words as W-bit two's
// complement in hexadecimal, which a reader of doubles cannot round). Reals are written with 21
// significant digits so that an extended real reads back exactly. `entered` marks the edges the
// user gave (the others are null); a refused record keeps only the specification.
std::string designJson(const FilterRecord& record, const std::array<bool, 4>& entered);

}  // namespace iir::cli
