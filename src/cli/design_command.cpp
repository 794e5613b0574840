#include "cli/design_command.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "input/number_syntax.hpp"
#include "input/spec_check.hpp"
#include "realise/realise.hpp"
#include "reports/text/cp866.hpp"
#include "reports/text/report_lines.hpp"

namespace iir::cli {
namespace {

const std::vector<std::string> kReportNames = {"parameters", "coefficients", "rom"};

// A usage error, explained on err with a pointer to --help.
int usage(std::ostream& err, const std::string& message) {
  err << "iirdesign design: " << message << "\nRun 'iirdesign design --help' for the options.\n";
  return kExitUsage;
}

// Reals go into the JSON text as raw numbers of 21 significant digits, which
// an 80-bit extended real needs to read back unchanged. The JSON library
// writes only doubles, so each real travels as a marked string and the marks
// with their quotes are removed from the dumped text. The mark is a control
// character, which the library escapes, so no other text can imitate it.
constexpr std::string_view kMarkOpen = "\"\\u0001";
constexpr std::string_view kMarkClose = "\\u0001\"";

nlohmann::ordered_json real(Real value) {
  if (!std::isfinite(value)) return nullptr;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.20Le", value);
  return std::string("\x01") + digits + "\x01";
}

std::string unmarkReals(std::string text) {
  for (std::string_view mark : {kMarkOpen, kMarkClose}) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, from)) {
      out.append(text, from, at - from);
      from = at + mark.size();
    }
    out.append(text, from);
    text = std::move(out);
  }
  return text;
}

// One section's coefficients in digital form.
nlohmann::ordered_json sectionJson(const Sextet& s) {
  nlohmann::ordered_json section;
  section["a0"] = real(s[kNum2]);
  section["a1"] = real(s[kNum1]);
  section["a2"] = real(s[kNum0]);
  section["b0"] = real(s[kDen2]);
  section["b1"] = real(s[kDen1]);
  section["b2"] = real(s[kDen0]);
  return section;
}

}  // namespace

int prototypeOrder(const FilterRecord& record) {
  if (record.refused() || record.lastSection < 0) return 0;
  int sections = record.lastSection + 1;
  if (record.filterType == kBandPass || record.filterType == kBandStop) return sections;
  bool firstOrderLast = record.sections[static_cast<std::size_t>(record.lastSection)][kDen2] == 0;
  return firstOrderLast ? 2 * sections - 1 : 2 * sections;
}

std::string designJson(const FilterRecord& record, const Edges& edges,
                       const std::array<bool, 4>& entered, Real aa) {
  nlohmann::ordered_json json;
  int type = record.filterType;
  json["type"] = (type >= kLowPass && type <= kBandStop) ? kTypeNames[type - 1] : "";
  json["approximation"] = kApproximationNames[static_cast<std::size_t>(record.approximation())];
  json["refused"] = record.refused();
  json["ap"] = real(record.ap);
  json["aa"] = real(aa);
  nlohmann::ordered_json edgeJson;
  const char* edgeNames[] = {"fa1", "fa2", "fp1", "fp2"};
  for (int e : {kFa1, kFa2, kFp1, kFp2}) {
    edgeJson[edgeNames[e]] = entered[static_cast<std::size_t>(e)]
                                 ? real(edges[static_cast<std::size_t>(e)])
                                 : nlohmann::ordered_json(nullptr);
  }
  json["edges"] = edgeJson;
  if (!record.refused()) {
    json["order"] = prototypeOrder(record);
    json["last_section"] = record.lastSection;
    json["word_length"] = record.wordLength;
    json["achieved_attenuation"] = real(record.achievedAttenuation);
    auto sections = nlohmann::ordered_json::array();
    auto quantised = nlohmann::ordered_json::array();
    auto rom = nlohmann::ordered_json::array();
    for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
      auto slot = static_cast<std::size_t>(i);
      sections.push_back(sectionJson(record.sections[slot]));
      quantised.push_back(sectionJson(record.response[slot]));
      rom.push_back(record.rom[slot]);
    }
    json["sections"] = sections;
    json["quantised"] = quantised;
    json["rom_integer_bits"] = record.romIntegerBits();
    json["rom"] = rom;
  }
  return unmarkReals(json.dump());
}

const std::vector<std::string> kTypeNames = {"lowpass", "highpass", "bandpass", "bandstop"};
const std::vector<std::string> kApproximationNames = {"butterworth", "chebyshev", "elliptic"};

int selectorOf(const std::vector<std::string>& names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

BatchDesign designForBatch(const SpecValues& spec, std::optional<int> wordLength,
                           std::ostream& err) {
  BatchDesign result;
  if (!specificationDesignable(spec)) {
    err << "Противоречие в данных\n";
    result.exitCode = kExitContradiction;
    return result;
  }
  result.record =
      designFilter(static_cast<Approximation>(spec.approximation),
                   static_cast<std::uint8_t>(spec.filterType + 1), spec.edges, spec.ap, spec.aa);
  if (result.record->refused()) {
    err << "Количество звеньев больше 20\n";
    result.exitCode = kExitRefused;
    return result;
  }
  if (wordLength) quantise(*result.record, *wordLength);
  return result;
}

int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err) {
  int typeSelector = selectorOf(kTypeNames, options.type);
  if (typeSelector < 0)
    return usage(err, "--type must be one of lowpass, highpass, bandpass, bandstop");
  int approximationSelector = selectorOf(kApproximationNames, options.approximation);
  if (approximationSelector < 0) {
    return usage(err, "--approx must be one of butterworth, chebyshev, elliptic");
  }
  bool band = typeSelector >= 2;

  // Which edge options the type takes, in the record's order Fa1 Fa2 Fp1 Fp2.
  struct EdgeOption {
    const char* name;
    const std::optional<std::string>* text;
  };
  const EdgeOption single[] = {
      {"--fa", &options.fa}, {"", nullptr}, {"--fp", &options.fp}, {"", nullptr}};
  const EdgeOption paired[] = {{"--fa1", &options.fa1},
                               {"--fa2", &options.fa2},
                               {"--fp1", &options.fp1},
                               {"--fp2", &options.fp2}};
  const EdgeOption* wanted = band ? paired : single;
  const EdgeOption* unwanted = band ? single : paired;
  for (int e = 0; e < 4; ++e) {
    if (unwanted[e].text && unwanted[e].text->has_value()) {
      return usage(err, std::string(unwanted[e].name) + " does not apply to --type " +
                            options.type +
                            (band ? " (use --fa1 --fp1 --fp2 --fa2)" : " (use --fa and --fp)"));
    }
  }

  SpecValues spec;
  spec.approximation = static_cast<std::uint16_t>(approximationSelector);
  spec.filterType = static_cast<std::uint16_t>(typeSelector);
  std::array<bool, 4> entered{};
  auto number = [&](const char* name, const std::string& text, Real& value) {
    std::optional<Real> parsed = parseNumber(text);
    if (!parsed) {
      usage(err, std::string(name) + " '" + text +
                     "' is not a number (sign, digits, optional point and decimals, optional "
                     "exponent such as 2.5E-3)");
      return false;
    }
    value = *parsed;
    return true;
  };
  for (int e = 0; e < 4; ++e) {
    if (!wanted[e].text) continue;
    if (!wanted[e].text->has_value()) {
      return usage(err, std::string(wanted[e].name) + " is required for --type " + options.type);
    }
    if (!number(wanted[e].name, **wanted[e].text, spec.edges[static_cast<std::size_t>(e)])) {
      return kExitUsage;
    }
    entered[static_cast<std::size_t>(e)] = true;
  }
  if (!number("--ap", options.ap, spec.ap) || !number("--aa", options.aa, spec.aa)) {
    return kExitUsage;
  }
  if (options.wordLength && (*options.wordLength < 1 || *options.wordLength > 255)) {
    return usage(err, "--word-length must lie in 1..255 (64..255 mean 63)");
  }
  if (options.json && !options.reports.empty()) {
    return usage(err, "--json and --report exclude each other");
  }
  for (const std::string& report : options.reports) {
    if (selectorOf(kReportNames, report) < 0) {
      return usage(err, "--report takes parameters, coefficients and rom, not '" + report + "'");
    }
  }
  if (options.encoding != "utf-8" && options.encoding != "cp866") {
    return usage(err, "--encoding must be utf-8 or cp866");
  }

  BatchDesign design = designForBatch(spec, options.wordLength, err);
  // Only contradictory values leave no record; a refused one still goes out as JSON.
  if (options.json && design.record)
    out << designJson(*design.record, spec.edges, entered, spec.aa) << '\n';
  if (design.exitCode != kExitOk || options.json) return design.exitCode;
  const std::unique_ptr<FilterRecord>& record = design.record;

  std::vector<std::string> reports = options.reports.empty() ? kReportNames : options.reports;
  for (const std::string& name : reports) {
    text::Report report = name == "parameters"     ? text::parametersReport(*record, spec.edges)
                          : name == "coefficients" ? text::coefficientTable(*record)
                                                   : text::romMapReport(*record);
    std::u32string copied = text::fileForm(report);
    out << (options.encoding == "cp866" ? text::toCp866(copied) : text::toUtf8(copied));
  }
  return kExitOk;
}

CLI::App* addDesignCommand(CLI::App& app, DesignOptions& options) {
  CLI::App* design = app.add_subcommand(
      "design", "Design a filter from the options and print its reports or its JSON record");
  design->add_option("--type", options.type, "Filter type")
      ->required()
      ->check(CLI::IsMember(kTypeNames));
  design->add_option("--approx", options.approximation, "Approximation")
      ->required()
      ->check(CLI::IsMember(kApproximationNames));
  const char* edgeHelp = " (fraction of the Nyquist frequency)";
  design->add_option("--fa", options.fa, std::string("Stop-band edge, low-/high-pass") + edgeHelp);
  design->add_option("--fp", options.fp, std::string("Pass-band edge, low-/high-pass") + edgeHelp);
  design->add_option("--fa1", options.fa1,
                     std::string("Lower stop-band edge, band types") + edgeHelp);
  design->add_option("--fp1", options.fp1,
                     std::string("Lower pass-band edge, band types") + edgeHelp);
  design->add_option("--fp2", options.fp2,
                     std::string("Upper pass-band edge, band types") + edgeHelp);
  design->add_option("--fa2", options.fa2,
                     std::string("Upper stop-band edge, band types") + edgeHelp);
  design->add_option("--ap", options.ap, "Maximum pass-band attenuation Ap, dB")->required();
  design->add_option("--aa", options.aa, "Minimum stop-band attenuation Aa, dB (Ap < Aa < 150)")
      ->required();
  design->add_option("--word-length", options.wordLength,
                     "Re-quantise at W bits, 1..255 (64..255 mean 63; default 63)");
  auto* report = design
                     ->add_option("--report", options.reports,
                                  "Reports to print, comma-separated: parameters, coefficients, "
                                  "rom (default: all three)")
                     ->delimiter(',')
                     ->check(CLI::IsMember(kReportNames));
  design->add_flag("--json", options.json, "Print the design as one JSON object instead")
      ->excludes(report);
  design->add_option("--encoding", options.encoding, "Encoding of the reports (default utf-8)")
      ->check(CLI::IsMember(std::vector<std::string>{"utf-8", "cp866"}));
  design->footer(
      "Numbers are written as in the dialog: 0.25, .5, 2.5E-3.\n"
      "Exit codes: 0 designed, 2 contradictory values, 3 more than 20 sections, 64 usage.\n"
      "Example:\n"
      "  iirdesign design --type bandpass --approx elliptic \\\n"
      "      --fa1 0.2 --fp1 0.3 --fp2 0.7 --fa2 0.8 --ap 0.1 --aa 45 --report coefficients\n"
      "  iirdesign design --type lowpass --approx butterworth --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 16 --json");
  return design;
}

}  // namespace iir::cli
