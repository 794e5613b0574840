// The command-line options of a filter specification, shared by every batch
// subcommand that designs one (`design`, `plot`, …): the options themselves,
// their checks with the dialog's number syntax, and the design they ask for.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/exit_codes.hpp"
#include "cli/refusal.hpp"
#include "design/filter_record.hpp"
#include "specification/specification.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace iir::cli {

// The options as given: numbers stay texts until they are read with the
// number syntax of the dialogs' fields.
struct SpecOptions {
  std::string command = "design";  // the subcommand, named in its messages
  std::string type;                // lowpass | highpass | bandpass | bandstop
  std::string approximation;       // butterworth | chebyshev | elliptic
  std::optional<std::string> fa, fp, fa1, fp1, fp2, fa2;
  std::string ap, aa;
  std::optional<int> wordLength;        // 1..255; 64..255 mean 63
  std::optional<std::string> specFile;  // --spec: a JSON specification under the options
  // What is not given takes the program's default specification (an elliptic
  // band-pass filter) instead of being required; --fa and --fp, which the
  // default does not use, stay required for the low- and high-pass types.
  bool startsFromDefaults = false;

  // The options of a subcommand that starts from the default specification.
  static SpecOptions withDefaults(std::string command);
};

// Adds --type --approx --fa --fp --fa1 --fp1 --fp2 --fa2 --ap --aa
// --word-length --spec to command, bound to options (and records its name
// there). An option with a value in options shows it as its default; --type,
// --approx, --ap and --aa without one are required, on the command line or in
// the --spec file. When parsing ends, the file (cli/spec_file.hpp) fills the
// options the command line did not give; a file that cannot be read or is no
// specification is a parse error (CLI::ValidationError) naming the key and
// its line, so that nothing is designed. A subcommand with --min-word-length
// passes its flag as searchWordLength: a file from such a search asks for it
// again.
void addSpecOptions(CLI::App& command, SpecOptions& options, bool* searchWordLength = nullptr);

// A design asked for on the command line: the exit code, the specification
// read (with the edges the user gave marked), and the record when there is one.
struct BatchDesign {
  int exitCode = kExitOk;
  Refusal refusal;      // why, when exitCode is not kExitOk
  std::string command;  // the subcommand, named in the messages
  std::optional<FilterRecord> record;
  Specification spec;
  std::array<bool, 4> entered{};  // Fa1, Fa2, Fp1, Fp2 given on the command line
};

// Reads and checks the options: kExitUsage with the reason on err, or kExitOk
// with spec and entered filled in (no record yet).
BatchDesign readSpecOptions(const SpecOptions& options, std::ostream& err);

// Designs what readSpecOptions read, with the full-screen program's alert
// texts and the rule that failed: "Противоречие в данных" when the values
// contradict each other (kExitContradiction, no record), "Количество звеньев
// больше 20" when the order is refused (kExitRefused, the refused record),
// or kExitOk and the design, re-quantised at wordLength when one is given.
void designSpecification(BatchDesign& batch, std::optional<int> wordLength, std::ostream& err);

// readSpecOptions, then designSpecification at options.wordLength.
BatchDesign designFromOptions(const SpecOptions& options, std::ostream& err);

// A usage error of subcommand `command`, explained on err with a pointer to
// its --help; returns kExitUsage.
int usageError(std::ostream& err, const std::string& command, const std::string& message);

// The usage error, as a refusal that blames option.
Refusal usageRefusal(const std::string& message, const std::string& option = {});

// An integer option's value as CLI11 hands it over, made decimal: digits
// with an optional sign, leading zeros dropped ("016" is 16, not octal 14);
// anything else, the empty text included, is refused. Returns option, for
// the checks of the decimal text that follow.
CLI::Option* decimalInteger(CLI::Option* option);

// The help's note on numbers, shared by every subcommand.
inline constexpr const char* kNumberSyntaxHelp =
    "Numbers are written as in the dialogs: 0.25, .5, 2.5E-3.";

}  // namespace iir::cli
