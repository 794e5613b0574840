/*
 * Runs the `design` subcommand. It checks the report, encoding and JSON options against each
 * other, designs the specification, and can also search for the shortest word lengths. It then
 * prints either one JSON object or the chosen text reports. designJson builds the JSON record from
 * a FilterRecord. Reals pass through it as marked strings, and unmarkReals turns them back into
 * bare numbers after dumping. runDesign adds extra keys by splicing them into the dumped text with
 * appendKeys rather than parsing it again. A refusal found while reading the options ends the run
 * before any design is made.
 */
#include "cli/design_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/refusal.hpp"
#include "cli/simulate_command.hpp"
#include "engine/design_filter.hpp"
#include "hardware/hdl_generator.hpp"
#include "hardware/headroom.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"
#include "report_text/cp866.hpp"
#include "report_text/report_lines.hpp"

namespace iir::cli {
namespace {

// This order is the default order of the text reports and also the list that the --report check
// accepts. Any accepted name other than the first two is printed as the ROM map report.
const std::vector<std::string> kReportNames = {"parameters", "coefficients", "rom"};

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

// Removes every opening mark in one pass and every closing mark in the next, copying the text
// between matches. Each mark includes its quote, so the string's quotes go with it. Text without
// marks comes back unchanged.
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
  // The a keys take the numerator slots and the b keys the denominator slots. Key index 0 is read
  // from the slot named 2, and index 2 from the slot named 0.
  section["a0"] = real(s[kNum2]);
  section["a1"] = real(s[kNum1]);
  section["a2"] = real(s[kNum0]);
  section["b0"] = real(s[kDen2]);
  section["b1"] = real(s[kDen1]);
  section["b2"] = real(s[kDen0]);
  return section;
}

// Adds the keys of the (non-empty) JSON object text keys at the end of the
// object text object, whose own text stays as it stands.
void appendKeys(std::string& object, const std::string& keys) {
  // Inserts a comma and the keys, stripped of their own braces, before the last closing brace of
  // object. For example, appending {"x":1} to {"a":2} gives {"a":2,"x":1}.
  object.insert(object.rfind('}'), "," + keys.substr(1, keys.size() - 2));
}

}  // namespace

std::string designJson(const FilterRecord& record, const std::array<bool, 4>& entered) {
  nlohmann::ordered_json json;
  const Edges& edges = record.spec.edges;
  json["type"] = filterTypeName(record.spec.type);
  json["approximation"] = approximationName(record.spec.approximation);
  json["refused"] = record.refused();
  json["ap"] = real(record.spec.ap);
  json["aa"] = real(record.spec.aa);
  nlohmann::ordered_json edgeJson;
  // The names are indexed by each constant's value. This needs kFa1, kFa2, kFp1 and kFp2 to be 0
  // to 3 in that order, the same indices that entered uses.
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
    auto romHex = nlohmann::ordered_json::array();
    // Writes sections 0 through lastSection, capped at the number of slots the record holds. The
    // four arrays stay the same length, and index i in each refers to the same section.
    for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
      auto slot = static_cast<std::size_t>(i);
      sections.push_back(sectionJson(record.sections[slot]));
      quantised.push_back(sectionJson(record.quantised[slot]));
      rom.push_back(record.rom[slot]);
      // The same words as W-bit two's complement: exact where a reader
      // holds numbers as doubles and rounds 64-bit integers.
      auto words = nlohmann::ordered_json::array();
      for (std::int64_t word : record.rom[slot]) {
        words.push_back(hw::hexDigits(static_cast<std::uint64_t>(word), record.wordLength));
      }
      romHex.push_back(words);
    }
    json["sections"] = sections;
    json["quantised"] = quantised;
    json["rom_integer_bits"] = record.romIntegerBits();
    json["rom"] = rom;
    json["rom_hex"] = romHex;
  }
  // ordered_json keeps insertion order, so the keys come out in the order they were set above.
  return unmarkReals(json.dump());
}

int runDesign(const DesignOptions& options, std::ostream& out, std::ostream& err) {
  // A failure here, such as contradictory values, returns before the output options are checked.
  // In JSON mode its refusal is still printed as JSON.
  BatchDesign design = readSpecOptions(options, err);
  auto refused = [&](const Refusal& refusal) {
    return refuse(refusal, options.command, options.json, out, err);
  };
  if (design.exitCode != kExitOk) {
    if (options.json) out << refusalJson(design.refusal) << '\n';
    return design.exitCode;
  }
  if (options.json && !options.reports.empty()) {
    return refused(usageRefusal("--json and --report exclude each other", "--report"));
  }
  for (std::size_t i = 0; i < options.reports.size(); ++i) {
    const std::string& report = options.reports[i];
    if (std::find(kReportNames.begin(), kReportNames.end(), report) == kReportNames.end()) {
      return refused(usageRefusal(
          "--report takes parameters, coefficients and rom, not '" + report + "'", "--report"));
    }
    // Refuses a name already seen among the earlier entries. For rom,parameters,rom, the third
    // entry finds rom at index 0 and is refused as named twice.
    if (std::find(options.reports.begin(), options.reports.begin() + static_cast<long>(i),
                  report) != options.reports.begin() + static_cast<long>(i)) {
      return refused(usageRefusal("--report names " + report + " twice", "--report"));
    }
  }
  if (options.encoding && *options.encoding != "utf-8" && *options.encoding != "cp866") {
    return refused(usageRefusal("--encoding must be utf-8 or cp866", "--encoding"));
  }
  if (options.encoding && options.json) {
    return refused(usageRefusal("--encoding applies to the reports, not to --json", "--encoding"));
  }

  // This call can leave design.exitCode failing while keeping a record. The word-length search
  // below runs only when the design succeeded.
  designSpecification(design, options.wordLength, err);
  hw::MinWordLengths shortest;
  std::vector<hw::PeakGain> gains;
  if (options.minWordLength && design.exitCode == kExitOk) {
    shortest = hw::minWordLengths(*design.record);
    // Zero words means no length up to 63 met the mask, so the run stops with kExitWordLength
    // before any other output.
    if (shortest.romWords == 0) {
      return refused({kExitWordLength, "",
                      "no word length up to 63 bits meets the mask (pass band within Ap, stop "
                      "band at least Aa)",
                      "--min-word-length"});
    }
    gains = hw::partialCascadeGains(hw::daCascade(*design.record));
  }
  // Contradictory values leave no record, only the error; a refused record
  // still goes out as JSON, with the error as one more key.
  if (options.json) {
    std::string json =
        design.record ? designJson(*design.record, design.entered) : refusalJson(design.refusal);
    // More keys at the end of the object, the rest exactly as designJson writes it.
    if (shortest.romWords != 0) {
      nlohmann::ordered_json more;
      more["min_word_length"] = shortest.romWords;
      more["min_word_length_coefficients"] = shortest.coefficientTable != 0
                                                 ? nlohmann::ordered_json(shortest.coefficientTable)
                                                 : nlohmann::ordered_json(nullptr);
      more.update(peakGainsJson(gains));
      appendKeys(json, more.dump());
    }
    if (design.record && design.exitCode != kExitOk) appendKeys(json, refusalJson(design.refusal));
    out << json << '\n';
  }
  // In JSON mode the exit code is the design's own, kExitOk on success. Text reports follow only
  // for a successful design without --json.
  if (design.exitCode != kExitOk || options.json) return design.exitCode;
  const std::optional<FilterRecord>& record = design.record;

  if (shortest.romWords != 0) {
    out << "Minimum word length: " << shortest.romWords << " bits for the ROM words (hardware), ";
    if (shortest.coefficientTable != 0) {
      out << shortest.coefficientTable << " bits";
    } else {
      out << "none up to 63 bits";
    }
    out << " for the coefficient table (software).\n" << hw::peakGainsLine(gains) << '\n';
  }
  // Without --report, every report is printed in kReportNames order.
  std::vector<std::string> reports = options.reports.empty() ? kReportNames : options.reports;
  for (const std::string& name : reports) {
    // Names were checked against kReportNames above, so any name here other than parameters or
    // coefficients is rom.
    text::Report report = name == "parameters"     ? text::parametersReport(*record)
                          : name == "coefficients" ? text::coefficientTable(*record)
                                                   : text::romMapReport(*record);
    std::u32string copied = text::fileForm(report);
    // An unset encoding compares unequal to cp866, so UTF-8 is the default.
    out << (options.encoding == "cp866" ? text::toCp866(copied) : text::toUtf8(copied));
  }
  return kExitOk;
}

CLI::App* addDesignCommand(CLI::App& app, DesignOptions& options) {
  CLI::App* design = app.add_subcommand(
      "design", "Design a filter from the options and print its reports or its JSON record");
  addSpecOptions(*design, options, &options.minWordLength);
  auto* report = design
                     ->add_option("--report", options.reports,
                                  "Reports to print, comma-separated: parameters, coefficients, "
                                  "rom (default: all three)")
                     ->delimiter(',')
                     ->check(CLI::IsMember(kReportNames));
  auto* encoding =
      design->add_option("--encoding", options.encoding, "Encoding of the reports (default utf-8)")
          ->check(CLI::IsMember(std::vector<std::string>{"utf-8", "cp866"}));
  design
      ->add_flag("--json", options.json,
                 "Print the design as one JSON object instead (a refusal as {\"error\": ...})")
      ->excludes(report)
      ->excludes(encoding);
  // CLI11's get_option throws when the option is absent, so addSpecOptions above must already have
  // added --word-length.
  design
      ->add_flag("--min-word-length", options.minWordLength,
                 "Quantise at the shortest word (2..63) at which the filter the ROM words "
                 "hold, with every longer word, still meets the mask; also find that word for "
                 "the coefficient table and the headroom of each partial cascade. Text mode "
                 "prints them first; the JSON gets min_word_length, "
                 "min_word_length_coefficients and peak_gains")
      ->excludes(design->get_option("--word-length"));
  design->footer(
      std::string(kNumberSyntaxHelp) + "\n" + kDesignDomainHelp + "\n" +
      exitCodesHelp(
          {kExitOk, kExitContradiction, kExitRefused, kExitWordLength, kExitUsage, kExitIoError}) +
      "\nExample:\n"
      "  iirdesign design --type bandpass --approx elliptic \\\n"
      "      --fa1 0.2 --fp1 0.3 --fp2 0.7 --fa2 0.8 --ap 0.1 --aa 45 --report coefficients\n"
      "  iirdesign design --type lowpass --approx butterworth --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 16 --json");
  return design;
}

}  // namespace iir::cli
