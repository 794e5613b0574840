/*
 * Turns the specification options of a batch subcommand into a checked Specification and then a
 * design. addSpecOptions binds every option to a SpecOptions by reference. When --spec is seen it
 * lifts the required flags. Its final callback runs applySpecFile, which fills only what the
 * command line left out and then checks the lifted options. readSpecOptions reads the option texts
 * with parseNumber into a BatchDesign, or records a usage refusal. designSpecification turns a
 * broken rule or a refused order into a refusal. designFromOptions chains the two and designs only
 * when reading ended with kExitOk.
 */
#include "cli/spec_options.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/spec_file.hpp"
#include "core/number_syntax.hpp"
#include "realise/realise.hpp"

namespace iir::cli {
namespace {

// Names in the order of kFilterTypes; they serve both the IsMember check and the messages that
// list the choices.
std::vector<std::string> typeNames() {
  std::vector<std::string> names;
  for (FilterType type : kFilterTypes) names.emplace_back(filterTypeName(type));
  return names;
}

std::vector<std::string> approximationNames() {
  std::vector<std::string> names;
  for (Approximation a : kApproximations) names.emplace_back(approximationName(a));
  return names;
}

// Comma-separated list, e.g. {"a", "b", "c"} gives "a, b, c"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// An option whose preset value is its default, or that is required without one.
void presetOrRequired(CLI::Option* option, const std::string& value) {
  // The bound value is the preset here, so an empty text means no preset exists and the option
  // must be given.
  if (value.empty()) {
    option->required();
  } else {
    option->capture_default_str();
  }
}

// Fills the options that the command line left out from the --spec file.
void applySpecFile(const CLI::App& command, SpecOptions& options, bool* searchWordLength,
                   const std::vector<std::string>& requiredNames) {
  // Only called from the final callback when specFile holds a path, so the dereference has a
  // value.
  const std::string& path = *options.specFile;
  auto refuse = [&](const std::string& message) {
    throw CLI::ValidationError("--spec", path + ", " + message);
  };
  std::error_code ignored;
  // A directory gets its own message before the open is tried.
  if (std::filesystem::is_directory(path, ignored)) refuse("cannot be read: it is a directory");
  std::ifstream in(path, std::ios::binary);
  // errno still holds the failed open's cause, which strerror turns into the reason.
  if (!in.is_open()) refuse(std::string("cannot be read: ") + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();  // an empty file leaves the text empty, which the reader explains
  const SpecFileReading reading = readSpecFile(text.str());
  if (!reading.error.empty()) refuse(reading.error);
  const SpecFile& file = reading.spec;
  // True only for options the command line itself supplied; values from presets or from the file
  // do not count.
  auto given = [&](const char* name) {
    const CLI::Option* option = command.get_option_no_throw(name);
    return option && option->count() > 0;
  };

  // Each of these four options keeps the command line's value and falls back to the file's.
  if (file.type && !given("--type")) options.type = *file.type;
  if (file.approximation && !given("--approx")) options.approximation = *file.approximation;
  if (file.ap && !given("--ap")) options.ap = *file.ap;
  if (file.aa && !given("--aa")) options.aa = *file.aa;

  // The file's edges in the record's order; a low- or high-pass filter reads
  // Fa1 and Fp1 as its Fa and Fp, and has no Fa2 and Fp2 to give.
  const std::optional<FilterType> type = filterTypeNamed(options.type);
  // The type is taken after the file's type may have filled it; an unknown name counts as not a
  // band type, and readSpecOptions reports it later.
  const bool band = type && isBand(*type);
  struct Slot {
    const char* option;
    std::optional<std::string>* text;
  };
  // Slots follow the file's edge order Fa1 Fa2 Fp1 Fp2; for low- and high-pass the Fa2 and Fp2
  // slots have no target.
  const Slot slots[] = {{band ? "--fa1" : "--fa", band ? &options.fa1 : &options.fa},
                        {"--fa2", band ? &options.fa2 : nullptr},
                        {band ? "--fp1" : "--fp", band ? &options.fp1 : &options.fp},
                        {"--fp2", band ? &options.fp2 : nullptr}};
  const char* edgeKeys[] = {"fa1", "fa2", "fp1", "fp2"};
  for (std::size_t e = 0; e < 4; ++e) {
    if (!file.edges[e]) continue;
    if (!slots[e].text) {
      // Edges of another type are the file's own contradiction, unless the
      // command line chose the type anew.
      if (given("--type")) continue;
      refuse("line " + std::to_string(file.edgeLines[e]) + ": \"edges." + edgeKeys[e] +
             "\" does not apply to type " + options.type);
    }
    // The file fills an edge only when the option was neither given nor already holds a text.
    if (!given(slots[e].option) && !slots[e].text->has_value()) *slots[e].text = *file.edges[e];
  }

  const bool lengthGiven = given("--word-length") || given("--min-word-length");
  // Without a searchWordLength flag, a file from a search falls through and, if it also carries
  // word_length, uses that fixed length.
  if (file.minWordLength && searchWordLength && !lengthGiven) {
    // The record's word length is the search's result: search again.
    *searchWordLength = true;
  } else if (file.wordLength && !lengthGiven) {
    options.wordLength = file.wordLength;
  }

  // Only the four names pushed by the --spec callback appear here, so the last branch stands for
  // --aa.
  for (const std::string& name : requiredNames) {
    const std::string& value = name == "--type"     ? options.type
                               : name == "--approx" ? options.approximation
                               : name == "--ap"     ? options.ap
                                                    : options.aa;
    // Still empty after both sources means neither the command line nor the file gave it.
    if (value.empty()) {
      throw CLI::ValidationError(name, "required, on the command line or in " + path);
    }
  }
}

}  // namespace

// startsFromDefaults lets the band edges take their presets in readSpecOptions instead of being
// required.
SpecOptions SpecOptions::withDefaults(std::string command) {
  using Defaults = DefaultSpecificationTexts;
  SpecOptions options;
  options.command = std::move(command);
  options.type = filterTypeName(Defaults::type);
  options.approximation = approximationName(Defaults::approximation);
  options.ap = Defaults::ap;
  options.aa = Defaults::aa;
  options.startsFromDefaults = true;
  return options;
}

// A usage refusal has an empty title and exits with kExitUsage.
Refusal usageRefusal(const std::string& message, const std::string& option) {
  return Refusal{kExitUsage, "", message, option};
}

int usageError(std::ostream& err, const std::string& command, const std::string& message) {
  return sayRefusal(usageRefusal(message), command, err);
}

CLI::Option* decimalInteger(CLI::Option* option) {
  return option->transform(CLI::Validator(
      [](std::string& text) -> std::string {
        // digits is the index of the first digit, past any sign. An empty text or a lone sign
        // leaves no digit and is refused.
        std::size_t digits = text.empty() || text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (digits >= text.size() ||
            text.find_first_not_of("0123456789", digits) != std::string::npos) {
          return "'" + text + "' is not a decimal integer";
        }
        // Leading zeros are dropped, e.g. "+016" has first at 2 and becomes "16"; "-000" finds no
        // non-zero digit and becomes "-0".
        const std::size_t first = text.find_first_not_of('0', digits);
        text = (text[0] == '-' ? "-" : "") +
               (first == std::string::npos ? std::string("0") : text.substr(first));
        return {};
      },
      "INT"));
}

// The callbacks keep references to command and options, so both must outlive parsing.
void addSpecOptions(CLI::App& command, SpecOptions& options, bool* searchWordLength) {
  options.command = command.get_name();
  const std::vector<std::string> types = typeNames();
  const std::vector<std::string> approximations = approximationNames();
  // options.type is empty unless withDefaults set it, which decides between a shown default and
  // required.
  presetOrRequired(command.add_option("--type", options.type, "Filter type: " + joined(types))
                       ->check(CLI::IsMember(types)),
                   options.type);
  presetOrRequired(
      command
          .add_option("--approx", options.approximation, "Approximation: " + joined(approximations))
          ->check(CLI::IsMember(approximations)),
      options.approximation);

  using Defaults = DefaultSpecificationTexts;
  const std::string edge = " (fraction of the Nyquist frequency)";
  // The low- and high-pass edges have no default: the default filter is a band filter.
  command.add_option("--fa", options.fa, "Stop-band edge, low-/high-pass" + edge);
  command.add_option("--fp", options.fp, "Pass-band edge, low-/high-pass" + edge);
  struct BandEdge {
    const char* name;
    std::optional<std::string>* text;
    const char* help;
    std::string_view preset;
  } bandEdges[] = {{"--fa1", &options.fa1, "Lower stop-band edge, band types", Defaults::fa1},
                   {"--fp1", &options.fp1, "Lower pass-band edge, band types", Defaults::fp1},
                   {"--fp2", &options.fp2, "Upper pass-band edge, band types", Defaults::fp2},
                   {"--fa2", &options.fa2, "Upper stop-band edge, band types", Defaults::fa2}};
  for (const BandEdge& band : bandEdges) {
    CLI::Option* option = command.add_option(band.name, *band.text, band.help + edge);
    // Only the help shows the preset; the option stays unset, so readSpecOptions can tell an
    // entered edge from a preset one.
    if (options.startsFromDefaults) option->default_str(std::string(band.preset));
  }
  presetOrRequired(command.add_option("--ap", options.ap, "Maximum pass-band attenuation Ap, dB"),
                   options.ap);
  presetOrRequired(command.add_option("--aa", options.aa,
                                      "Minimum stop-band attenuation Aa, dB (Ap < Aa < 150)"),
                   options.aa);
  // The text is made decimal first; the 1..255 range is checked in readSpecOptions.
  decimalInteger(command.add_option("--word-length", options.wordLength,
                                    "Re-quantise at W bits, 1..255 (64..255 mean 63; default 63)"));

  // With a file, what the command line must give may come from the file
  // instead; the check of those options moves to the end of parsing.
  auto requiredNames = std::make_shared<std::vector<std::string>>();
  command
      .add_option("--spec", options.specFile,
                  "Specification from a JSON file, as `design --json` writes it;\n"
                  "the options given here override it")
      ->type_name("FILE")
      ->each([&command, requiredNames](const std::string&) {
        // Runs when --spec is parsed. It lifts the required flag from any of these four options so
        // the file may supply them, and remembers which it lifted for the check in applySpecFile.
        for (const char* name : {"--type", "--approx", "--ap", "--aa"}) {
          CLI::Option* option = command.get_option(name);
          if (option->get_required()) {
            requiredNames->push_back(name);
            option->required(false);
          }
        }
      });
  // Runs after all options are parsed, so given() sees the whole command line before the file
  // fills the rest.
  command.final_callback([&command, &options, searchWordLength, requiredNames] {
    if (options.specFile) applySpecFile(command, options, searchWordLength, *requiredNames);
  });
}

BatchDesign readSpecOptions(const SpecOptions& options, std::ostream& err) {
  BatchDesign batch;
  batch.command = options.command;
  auto usage = [&](const std::string& message, const std::string& option) {
    batch.refusal = usageRefusal(message, option);
    batch.exitCode = sayRefusal(batch.refusal, options.command, err);
  };
  // Checked again because a type or approximation from the file bypasses the IsMember checks.
  const std::optional<FilterType> type = filterTypeNamed(options.type);
  if (!type) {
    usage("--type must be one of " + joined(typeNames()), "--type");
    return batch;
  }
  const std::optional<Approximation> approximation = approximationNamed(options.approximation);
  if (!approximation) {
    usage("--approx must be one of " + joined(approximationNames()), "--approx");
    return batch;
  }
  batch.spec.type = *type;
  batch.spec.approximation = *approximation;
  const bool band = isBand(*type);

  // Which edge options the type takes, in the record's order Fa1 Fa2 Fp1 Fp2.
  using Defaults = DefaultSpecificationTexts;
  struct EdgeOption {
    const char* name;
    const std::optional<std::string>* text;
    std::string_view preset;
  };
  // Empty entries at the Fa2 and Fp2 positions keep both tables indexed alike, so e selects the
  // same edge in each.
  const EdgeOption single[] = {
      {"--fa", &options.fa, {}}, {"", nullptr, {}}, {"--fp", &options.fp, {}}, {"", nullptr, {}}};
  const EdgeOption paired[] = {{"--fa1", &options.fa1, Defaults::fa1},
                               {"--fa2", &options.fa2, Defaults::fa2},
                               {"--fp1", &options.fp1, Defaults::fp1},
                               {"--fp2", &options.fp2, Defaults::fp2}};
  const EdgeOption* wanted = band ? paired : single;
  const EdgeOption* unwanted = band ? single : paired;
  for (int e = 0; e < 4; ++e) {
    // Any edge option of the other kind is refused; the first one in Fa1 Fa2 Fp1 Fp2 order is
    // named.
    if (unwanted[e].text && unwanted[e].text->has_value()) {
      usage(std::string(unwanted[e].name) + " does not apply to --type " + options.type +
                (band ? " (use --fa1 --fp1 --fp2 --fa2)" : " (use --fa and --fp)"),
            unwanted[e].name);
      return batch;
    }
  }

  // Reports the first text that does not parse and returns false, so the caller stops at the first
  // bad number.
  auto number = [&](const char* name, const std::string& text, Real& value) {
    const std::optional<Real> parsed = parseNumber(text);
    if (!parsed) {
      usage(std::string(name) + " '" + text +
                "' is not a number (sign, digits, optional point and decimals, optional "
                "exponent such as 2.5E-3)",
            name);
      return false;
    }
    value = *parsed;
    return true;
  };
  for (int e = 0; e < 4; ++e) {
    const EdgeOption& option = wanted[e];
    if (!option.text) continue;
    const auto slot = static_cast<std::size_t>(e);
    std::string text;
    if (option.text->has_value()) {
      // entered is marked only for texts that were given, not for presets.
      text = **option.text;
      batch.entered[slot] = true;
    } else if (options.startsFromDefaults && !option.preset.empty()) {
      text = option.preset;
    } else {
      usage(std::string(option.name) + " is required for --type " + options.type, option.name);
      return batch;
    }
    if (!number(option.name, text, batch.spec.edges[slot])) return batch;
  }
  // Short-circuits: --aa is read only after --ap parsed.
  if (!number("--ap", options.ap, batch.spec.ap) || !number("--aa", options.aa, batch.spec.aa)) {
    return batch;
  }
  // The range check only needs the value to be present.
  if (options.wordLength && (*options.wordLength < 1 || *options.wordLength > 255)) {
    usage("--word-length must lie in 1..255 (64..255 mean 63)", "--word-length");
    return batch;
  }
  return batch;
}

namespace {

// The option that sets a value of the specification.
std::string optionOf(SpecValue value, FilterType type) {
  // An empty name means no option sets this value, and the refusal then blames none.
  std::string name = specValueName(type, value);
  if (name.empty()) return name;
  // Lowercased before the dashes are added, e.g. a name "Ap" becomes "--ap".
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "--" + name;
}

}  // namespace

void designSpecification(BatchDesign& batch, std::optional<int> wordLength, std::ostream& err) {
  CheckedDesign checked = designChecked(batch.spec);
  // A broken rule ends the design with no record kept.
  if (const std::optional<BrokenRule>& broken = checked.broken) {
    batch.refusal = {kExitContradiction, "Противоречие в данных", broken->reason,
                     optionOf(broken->value, batch.spec.type)};
    batch.exitCode = sayRefusal(batch.refusal, batch.command, err);
    return;
  }
  // The record is kept even when refused, so the refusal comes with the refused record.
  batch.record = std::move(checked.record);
  if (batch.record->refused()) {
    batch.refusal = {kExitRefused, "Количество звеньев больше 20", orderReason(batch.spec), ""};
    batch.exitCode = sayRefusal(batch.refusal, batch.command, err);
    return;
  }
  // Re-quantises only a design that was accepted.
  if (wordLength) batch.record = quantised(*batch.record, *wordLength);
}

BatchDesign designFromOptions(const SpecOptions& options, std::ostream& err) {
  BatchDesign batch = readSpecOptions(options, err);
  // Designs only when reading raised no usage refusal; otherwise the batch returns as read.
  if (batch.exitCode == kExitOk) designSpecification(batch, options.wordLength, err);
  return batch;
}

}  // namespace iir::cli
