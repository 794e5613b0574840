#include "cli/design_command.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/design_filter.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"
#include "reports/text/cp866.hpp"
#include "reports/text/report_lines.hpp"

namespace iir::cli {
namespace {

const std::vector<std::string> kReportNames = {"parameters", "coefficients", "rom"};

int usage(std::ostream& err, const std::string& message) {
  return usageError(err, "design", message);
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

std::string designJson(const FilterRecord& record, const Edges& edges,
                       const std::array<bool, 4>& entered, Real aa) {
  nlohmann::ordered_json json;
  const int type = record.filterType;
  json["type"] = (type >= kLowPass && type <= kBandStop)
                     ? filterTypeName(filterTypeOfRecord(record.filterType))
                     : "";
  json["approximation"] = approximationName(record.approximation());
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
    json["order"] = record.order;
    json["last_section"] = record.lastSection;
    json["word_length"] = record.wordLength;
    json["achieved_attenuation"] = real(record.achievedAttenuation);
    auto sections = nlohmann::ordered_json::array();
    auto quantised = nlohmann::ordered_json::array();
    auto rom = nlohmann::ordered_json::array();
    for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
      auto slot = static_cast<std::size_t>(i);
      sections.push_back(sectionJson(record.sections[slot]));
      quantised.push_back(sectionJson(record.quantised[slot]));
      rom.push_back(record.rom[slot]);
    }
    json["sections"] = sections;
    json["quantised"] = quantised;
    json["rom_integer_bits"] = record.romIntegerBits();
    json["rom"] = rom;
  }
  return unmarkReals(json.dump());
}

int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err) {
  BatchDesign design = readSpecOptions(options, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  if (options.json && !options.reports.empty()) {
    return usage(err, "--json and --report exclude each other");
  }
  for (const std::string& report : options.reports) {
    if (std::find(kReportNames.begin(), kReportNames.end(), report) == kReportNames.end()) {
      return usage(err, "--report takes parameters, coefficients and rom, not '" + report + "'");
    }
  }
  if (options.encoding != "utf-8" && options.encoding != "cp866") {
    return usage(err, "--encoding must be utf-8 or cp866");
  }

  designSpecification(design, options.wordLength, err);
  const Specification& spec = design.spec;
  int minWordLength = 0;
  if (options.minWordLength && design.exitCode == kExitOk) {
    minWordLength = hw::minWordLength(*design.record, spec.aa);
    if (minWordLength == 0) {
      err << "iirdesign design: no word length up to 63 bits meets the mask (pass band within "
             "Ap, stop band at least Aa)\n";
      return kExitWordLength;
    }
  }
  // Only contradictory values leave no record; a refused one still goes out as JSON.
  if (options.json && design.record) {
    std::string json = designJson(*design.record, spec.edges, design.entered, spec.aa);
    // One more key at the end of the object, the rest exactly as designJson writes it.
    if (minWordLength != 0) {
      json.insert(json.rfind('}'), ",\"min_word_length\":" + std::to_string(minWordLength));
    }
    out << json << '\n';
  }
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
  addSpecOptions(*design, options);
  auto* report = design
                     ->add_option("--report", options.reports,
                                  "Reports to print, comma-separated: parameters, coefficients, "
                                  "rom (default: all three)")
                     ->delimiter(',')
                     ->check(CLI::IsMember(kReportNames));
  design->add_flag("--json", options.json, "Print the design as one JSON object instead")
      ->excludes(report);
  design->add_flag("--min-word-length", options.minWordLength,
                   "Quantise at the shortest word (2..63) that, with every longer one, still "
                   "meets the mask; the JSON gets min_word_length")
      ->excludes(design->get_option("--word-length"));
  design->add_option("--encoding", options.encoding, "Encoding of the reports (default utf-8)")
      ->check(CLI::IsMember(std::vector<std::string>{"utf-8", "cp866"}));
  design->footer(
      std::string(kNumberSyntaxHelp) + "\n" + kDesignDomainHelp + "\n" +
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitWordLength, kExitUsage}) +
      "\nExample:\n"
      "  iirdesign design --type bandpass --approx elliptic \\\n"
      "      --fa1 0.2 --fp1 0.3 --fp2 0.7 --fa2 0.8 --ap 0.1 --aa 45 --report coefficients\n"
      "  iirdesign design --type lowpass --approx butterworth --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 16 --json");
  return design;
}

}  // namespace iir::cli
