// The batch design: `iirdesign design …` designs a filter from command-line
// options and prints its reports or a JSON record of the design.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "input/spec_check.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

// Exit codes of the batch mode.
inline constexpr int kExitOk = 0;
inline constexpr int kExitContradiction = 2;  // the values contradict each other
inline constexpr int kExitRefused = 3;        // too many sections
inline constexpr int kExitUsage = 64;         // bad command line (sysexits EX_USAGE)

// The options as given: numbers stay texts until they are checked with the
// number syntax of the dialogs' fields.
struct DesignOptions {
  std::string type;           // lowpass | highpass | bandpass | bandstop
  std::string approximation;  // butterworth | chebyshev | elliptic
  std::optional<std::string> fa, fp, fa1, fp1, fp2, fa2;
  std::string ap, aa;
  std::optional<int> wordLength;  // 1..255; 64..255 mean 63
  std::vector<std::string> reports;
  bool json = false;
  std::string encoding = "utf-8";  // of the reports: utf-8 | cp866
};

// Adds the `design` subcommand and its options to app, bound to options.
CLI::App* addDesignCommand(CLI::App& app, DesignOptions& options);

// Checks the options, designs, and prints what they ask for on out (errors on
// err); returns the exit code.
int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err);

// The command line's names of the filter types and approximations, in the
// order of the dialog's selectors.
extern const std::vector<std::string> kTypeNames;
extern const std::vector<std::string> kApproximationNames;
// The position of name in names (the selector it stands for), or -1.
int selectorOf(const std::vector<std::string>& names, const std::string& name);

// Designs a specification for a batch command, with the full-screen
// program's messages: "Противоречие в данных" on err when the values
// contradict each other (kExitContradiction, no record), "Количество звеньев
// больше 20" when the order is refused (kExitRefused, the refused record), or
// kExitOk and the design, re-quantised at wordLength when one is given.
struct BatchDesign {
  int exitCode = kExitOk;
  std::unique_ptr<FilterRecord> record;
};
BatchDesign designForBatch(const SpecValues& spec, std::optional<int> wordLength,
                           std::ostream& err);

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
