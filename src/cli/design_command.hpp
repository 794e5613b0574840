// The batch design: `iirdesign design …` designs a filter from command-line
// options and prints its reports or a JSON record of the design.
#pragma once

#include <array>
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
  std::string encoding = "utf-8";  // of the reports: utf-8 | cp866
  bool minWordLength = false;      // quantise at the shortest word that meets the mask
};

// Adds the `design` subcommand and its options to app, bound to options.
CLI::App* addDesignCommand(CLI::App& app, DesignOptions& options);

// Checks the options, designs, and prints what they ask for on out (errors on
// err); returns the exit code.
int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err);

// The prototype order N of a complete design. The record no longer holds it:
// a band design has N sections; a low- or high-pass design has N/2 sections
// of second order, or (N + 1)/2 whose last is of first order (digital b0 = 0).
int prototypeOrder(const FilterRecord& record);

// The JSON record of a design: keys type, approximation, refused, order,
// last_section, word_length, ap, aa, achieved_attenuation, edges, sections,
// quantised, rom_integer_bits, rom. Reals are written with 21 significant
// digits so that an extended real reads back exactly. `entered` marks the
// edges the user gave (the others are null); a refused record keeps only the
// specification.
std::string designJson(const FilterRecord& record, const Edges& edges,
                       const std::array<bool, 4>& entered, Real aa);

}  // namespace iir::cli
