// The batch design in process: option checks, exit codes, the reports it
// prints and the JSON record, which must agree with the reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/design_command.hpp"
#include "engine/design_filter.hpp"
#include "report_text/cp866.hpp"
#include "report_text/report_lines.hpp"
#include "support/design_defaults.hpp"
#include "support/hand_record.hpp"

namespace iir::cli {
namespace {

using testing::dialogDefaults;

// JSON whose reals are extended, so the 21-digit numbers read back exactly.
using ExtendedJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                          std::uint64_t, long double>;

// What runDesign returned and wrote to its two streams.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs the design in process with string streams in place of standard output and error.
Outcome run(const DesignOptions& options) {
  std::ostringstream out, err;
  int code = runDesign(options, out, err);
  return {code, out.str(), err.str()};
}

// A Butterworth low-pass with Ap 1 dB and Aa 40 dB; the edges stay strings so tests can pass text
// the parser must accept or refuse.
DesignOptions lowPass(const std::string& fp, const std::string& fa) {
  DesignOptions o;
  o.type = "lowpass";
  o.approximation = "butterworth";
  o.fp = fp;
  o.fa = fa;
  o.ap = "1";
  o.aa = "40";
  return o;
}

// Splits on CR LF only, so a bare LF stays inside a line; the text must end in CR LF, as
// "a\r\nb\r\n" giving "a" and "b", or the check below fails.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  EXPECT_EQ(from, text.size()) << "text after the last CR LF";
  return lines;
}

// Callers pass lines holding a non-blank character; an all-blank line makes find_first_not_of
// return npos and substr throw std::out_of_range.
std::string trimLeft(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }

TEST(CliDesign, UsageErrorsExplainThemselves) {
  struct Case {
    const char* what;
    void (*change)(DesignOptions&);
    const char* mentions;
  } cases[] = {
      {"unknown type", [](DesignOptions& o) { o.type = "allpass"; }, "--type"},
      {"unknown approximation", [](DesignOptions& o) { o.approximation = "bessel"; }, "--approx"},
      {"missing band edge", [](DesignOptions& o) { o.fa2.reset(); }, "--fa2"},
      {"single edge on a band type", [](DesignOptions& o) { o.fa = "0.2"; }, "--fa"},
      {"comma as decimal point", [](DesignOptions& o) { o.fp1 = "0,3"; }, "--fp1"},
      {"exponent without digits", [](DesignOptions& o) { o.aa = "4e"; }, "--aa"},
      {"trailing blank", [](DesignOptions& o) { o.ap = "0.1 "; }, "--ap"},
      {"word length 0", [](DesignOptions& o) { o.wordLength = 0; }, "--word-length"},
      {"word length 256", [](DesignOptions& o) { o.wordLength = 256; }, "--word-length"},
      {"json and report",
       [](DesignOptions& o) {
         o.json = true;
         o.reports = {"rom"};
       },
       "--json"},
      {"unknown report", [](DesignOptions& o) { o.reports = {"poles"}; }, "--report"},
      {"unknown encoding", [](DesignOptions& o) { o.encoding = "koi8-r"; }, "--encoding"},
  };
  for (const Case& c : cases) {
    DesignOptions options = dialogDefaults();
    // Each case changes one option of the dialog defaults, a band-pass design, and expects the
    // usage exit with the faulty option named on standard error.
    c.change(options);
    Outcome r = run(options);
    EXPECT_EQ(r.code, kExitUsage) << c.what;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.what << ": " << r.err;
    // With --json the refusal goes to standard output too, for scripts.
    if (options.json) {
      EXPECT_EQ(nlohmann::json::parse(r.out).at("error").at("exit"), kExitUsage) << c.what;
    } else {
      EXPECT_TRUE(r.out.empty()) << c.what;
    }
  }
  // A band edge on a low-pass is refused too, a case the band-type defaults above cannot reach.
  DesignOptions bandEdgeOnLowPass = lowPass("0.3", "0.4");
  bandEdgeOnLowPass.fp2 = "0.7";
  EXPECT_EQ(run(bandEdgeOnLowPass).code, kExitUsage);
}

// Every refusal names the rule that failed after the program's own alert
// text, and with --json says it all in an object on standard output.
TEST(CliDesign, ContradictionsExitTwoAndNameTheRule) {
  // Captureless lambdas convert to the function pointer this takes; each case starts from the
  // dialog defaults.
  auto defaultsWith = [](void (*change)(DesignOptions&)) {
    DesignOptions o = dialogDefaults();
    change(o);
    return o;
  };
  struct Case {
    DesignOptions options;
    const char* reason;
    const char* option;
  } cases[] = {
      {lowPass("0.3", "0.3"), "Fp must lie below Fa for a low-pass", "--fp"},
      {defaultsWith([](DesignOptions& o) { o.aa = "150"; }), "Aa must be below 150 dB", "--aa"},
      {defaultsWith([](DesignOptions& o) { o.ap = "50"; }), "Ap must be below Aa", "--ap"},
      {[] {
         // At Fa = 0.99 the edge reaches the 0.99 ceiling that the reason names.
         DesignOptions o = lowPass("0.3", "0.99");
         o.approximation = "chebyshev";
         return o;
       }(),
       "Fa must lie below 0.99", "--fa"},
      {defaultsWith([](DesignOptions& o) { o.fp2 = "0.9"; }),
       "Fp2 must lie below Fa2 for a band-pass", "--fp2"},
      {defaultsWith([](DesignOptions& o) { o.fa1 = "0.35"; }),
       "Fa1 must lie below Fp1 for a band-pass", "--fa1"},
      {defaultsWith([](DesignOptions& o) {
         o.type = "bandstop";
         o.fp1 = "0.1";
         o.fa1 = "0.3";
         o.fa2 = "0.2";
         o.fp2 = "0.9";
       }),
       "Fa1 must lie below Fa2 for a band-stop", "--fa1"},
      {[] {
         DesignOptions o = lowPass("0.2", "0.3");
         o.type = "highpass";
         return o;
       }(),
       "Fa must lie below Fp for a high-pass", "--fa"},
      // The design's own domain, beyond the dialog's rules.
      {defaultsWith([](DesignOptions& o) { o.ap = "0"; }), "Ap must be above 0 dB", "--ap"},
      {defaultsWith([](DesignOptions& o) { o.fa1 = "-0.1"; }), "every edge must lie above 0",
       "--fa1"},
      // Poles within 1e-9 of z = 1: the cascade would miss its mask.
      {[] {
         DesignOptions o = lowPass("1e-10", "1e-9");
         o.approximation = "elliptic";
         return o;
       }(),
       "the poles lie too near z = 1 or z = -1 for the extended arithmetic: the designed "
       "cascade would miss its mask by more than 0.01 dB",
       ""},
  };
  // The cases are mutable so each can be rerun with --json.
  for (Case& c : cases) {
    Outcome r = run(c.options);
    EXPECT_EQ(r.code, kExitContradiction) << c.reason;
    // Standard error gets exactly one line: program and subcommand, the alert text, then the
    // reason.
    EXPECT_EQ(r.err, "iirdesign design: Противоречие в данных: " + std::string(c.reason) + "\n");
    EXPECT_TRUE(r.out.empty()) << c.reason;

    c.options.json = true;
    r = run(c.options);
    EXPECT_EQ(r.code, kExitContradiction) << c.reason;
    const nlohmann::json error = nlohmann::json::parse(r.out).at("error");
    // The JSON object must match exactly: exit, alert and reason, plus option only where one
    // option is blamed.
    nlohmann::json expected{{"exit", 2}, {"alert", "Противоречие в данных"}, {"reason", c.reason}};
    // A rule that no single option breaks blames none.
    if (*c.option != '\0') expected["option"] = c.option;
    EXPECT_EQ(error, expected);
  }
}

TEST(CliDesign, RefusedOrderExitsThreeAndItsJsonHasNoSections) {
  // Fp 0.3 against Fa 0.305 with Aa 120 dB needs 376 sections, past the limit of 20, so the design
  // is refused rather than contradicted.
  DesignOptions o = lowPass("0.3", "0.305");
  o.aa = "120";
  Outcome r = run(o);
  EXPECT_EQ(r.code, kExitRefused);
  EXPECT_EQ(r.err,
            "iirdesign design: Количество звеньев больше 20: the order needs 376 sections, 20 is "
            "the limit\n");
  EXPECT_TRUE(r.out.empty());

  o.json = true;
  r = run(o);
  EXPECT_EQ(r.code, kExitRefused);
  // A refused record still writes its specification, with refused true but no sections or ROM, and
  // an error without an option.
  ExtendedJson json = ExtendedJson::parse(r.out);
  EXPECT_EQ(json.at("refused"), true);
  EXPECT_EQ(json.at("type"), "lowpass");
  EXPECT_FALSE(json.contains("sections"));
  EXPECT_FALSE(json.contains("rom"));
  EXPECT_EQ(json.at("error").at("exit"), kExitRefused);
  EXPECT_EQ(json.at("error").at("alert"), "Количество звеньев больше 20");
  EXPECT_FALSE(json.at("error").contains("option"));
}

TEST(CliDesign, DefaultSpecificationPrintsAllThreeReportsAsTheFileReceivesThem) {
  // With the defaults all three reports come out, parameters first.
  Outcome r = run(dialogDefaults());
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(r.err.empty());
  std::vector<std::string> lines = splitLines(r.out);

  // Parameters (12 lines), coefficient table (heading, header, N lines),
  // ROM map (18 lines per section).
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], std::string(30, ' ') + "ПОЛОСОВОЙ  ФИЛЬТР");
  EXPECT_EQ(trimLeft(lines[1]), "Эллиптическая аппроксимация");
  // The parameters rows end in an 18-character field; row 2 ends with the Ap of 0.1 in exponent
  // form.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 18), " 1.000000000E-0001");
  EXPECT_NE(lines[3].substr(lines[3].size() - 18), " 4.500000000E+0001")
      << "row 7 shows the attenuation reached, not the one entered";
  // Row 4 holds the section count after its label; the count fixes every later line position.
  int sections = std::stoi(trimLeft(lines[4]).substr(std::string("Количество звеньев:").size()));
  // Each section adds one coefficient row and 18 ROM-map lines: with 3 sections, 12 + 2 + 57 = 71
  // lines.
  ASSERT_EQ(lines.size(), 12u + 2u + static_cast<std::size_t>(sections) * 19u);
  EXPECT_EQ(trimLeft(lines[12]), "Коэффициенты передаточной характеристики фильтра");
  EXPECT_EQ(trimLeft(lines[14 + sections]), "Карта прошивки ПЗУ фильтра. Звено 0");
  EXPECT_EQ(trimLeft(lines.back()).substr(0, 13), "0  1  1  1  1");
}

TEST(CliDesign, JsonAgreesWithTheReports) {
  DesignOptions o = dialogDefaults();
  o.reports = {"coefficients", "rom", "parameters"};
  Outcome reports = run(o);
  ASSERT_EQ(reports.code, kExitOk) << reports.err;
  o.reports.clear();
  o.json = true;
  Outcome r = run(o);
  ASSERT_EQ(r.code, kExitOk) << r.err;
  ExtendedJson json = ExtendedJson::parse(r.out);

  for (const char* key :
       {"type", "approximation", "order", "last_section", "word_length", "ap",
        "achieved_attenuation", "edges", "sections", "quantised", "rom_integer_bits", "rom"}) {
    EXPECT_TRUE(json.contains(key)) << key;
  }
  EXPECT_EQ(json["type"], "bandpass");
  EXPECT_EQ(json["approximation"], "elliptic");
  EXPECT_EQ(json["refused"], false);
  EXPECT_EQ(json["word_length"], 63);
  int last = json["last_section"].get<int>();
  // A band-pass design has as many sections as its order.
  EXPECT_EQ(json["order"].get<int>(), last + 1);
  ASSERT_EQ(json["sections"].size(), static_cast<std::size_t>(last + 1));
  ASSERT_EQ(json["quantised"].size(), json["sections"].size());
  ASSERT_EQ(json["rom"].size(), json["sections"].size());
  // The edges as entered, read back exactly.
  EXPECT_EQ(json["edges"]["fa1"].get<long double>(), 0.2L);
  EXPECT_EQ(json["edges"]["fp2"].get<long double>(), 0.7L);
  EXPECT_EQ(json["ap"].get<long double>(), 0.1L);

  // The same design, read back exactly from 21 digits.
  FilterRecord record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                                     {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45.0L);
  EXPECT_EQ(json["achieved_attenuation"].get<long double>(), record.achievedAttenuation);
  EXPECT_EQ(json["sections"][0]["b1"].get<long double>(), record.sections[0][kDen1]);

  std::vector<std::string> lines = splitLines(reports.out);
  // Coefficient lines: rows 2.. of the table, after its heading and header.
  for (int i = 0; i <= last; ++i) {
    const auto& s = json["sections"][static_cast<std::size_t>(i)];
    // Rebuilds the row: the index, then each coefficient from formatFixed7 with one blank before a
    // minus sign and two otherwise, so signs line up; both sides are trimmed on the left.
    std::u32string expected = U"  " + text::fromUtf8(std::to_string(i)) + U"    ";
    for (const char* c : {"a0", "a1", "a2", "b0", "b1", "b2"}) {
      std::u32string number = text::formatFixed7(s[c].get<long double>());
      expected += (number[0] == U'-' ? U" " : U"  ") + number;
    }
    EXPECT_EQ(trimLeft(lines[2 + static_cast<std::size_t>(i)]), trimLeft(text::toUtf8(expected)))
        << i;
  }
  // ROM words: line r of section i holds words r and 16 + r.
  std::size_t romStart = 2 + static_cast<std::size_t>(last) + 1;
  for (int i = 0; i <= last; ++i) {
    // Rows 0, 5 and 15 sample the start, middle and end of the 16 rows.
    for (int r : {0, 5, 15}) {
      const std::string& line =
          lines[romStart + static_cast<std::size_t>(i) * 18 + 2 + static_cast<std::size_t>(r)];
      for (int k : {r, 16 + r}) {
        auto word = json["rom"][static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]
                        .get<std::int64_t>();
        EXPECT_NE(line.find(text::toUtf8(text::formatHex16(word))), std::string::npos)
            << "section " << i << " word " << k;
      }
    }
  }
  // The ROM point position of the parameters report.
  std::string bits = "после " + std::to_string(json["rom_integer_bits"].get<int>()) + " разряда";
  EXPECT_NE(reports.out.find(bits), std::string::npos);
}

TEST(CliDesign, WordLengthRequantisesButLeavesTheCoefficients) {
  // Requantising to 8 bits must change the quantised and ROM values but not the designed sections;
  // 100 bits is clamped to 63, which matches the default run.
  DesignOptions o = lowPass("0.3", "0.4");
  o.json = true;
  ExtendedJson full = ExtendedJson::parse(run(o).out);
  o.wordLength = 8;
  ExtendedJson shortWord = ExtendedJson::parse(run(o).out);
  EXPECT_EQ(shortWord["word_length"], 8);
  EXPECT_EQ(shortWord["sections"], full["sections"]);
  EXPECT_NE(shortWord["quantised"], full["quantised"]);
  EXPECT_NE(shortWord["rom"], full["rom"]);
  o.wordLength = 100;
  ExtendedJson clamped = ExtendedJson::parse(run(o).out);
  EXPECT_EQ(clamped["word_length"], 63);
  EXPECT_EQ(clamped["quantised"], full["quantised"]);
}

TEST(CliDesign, Cp866EncodingOfTheReports) {
  DesignOptions o = lowPass("0.3", "0.4");
  o.reports = {"parameters"};
  std::string utf8 = run(o).out;
  o.encoding = "cp866";
  // The CP866 output must be the UTF-8 output re-encoded, so both encodings carry the same text.
  std::string cp866 = run(o).out;
  EXPECT_EQ(cp866, text::toCp866(text::fromUtf8(utf8)));
  // "ФИЛЬТР" in code page 866.
  EXPECT_EQ(cp866.substr(0, 34 + 6), std::string(34, ' ') + "\x94\x88\x8B\x9C\x92\x90");
}

// The record's order N agrees with its sections: a band design has N
// sections; a low- or high-pass design has N/2 sections of second order, or
// (N + 1)/2 whose last is of first order (digital b0 = 0). The JSON writes it.
TEST(CliDesign, TheOrderAgreesWithTheSections) {
  // Index 0 records that an even order was seen, index 1 an odd one.
  std::array<bool, 2> parities{};
  for (FilterType type :
       {FilterType::LowPass, FilterType::HighPass, FilterType::BandPass, FilterType::BandStop}) {
    const bool band = isBand(type);
    // Edges are {fa1, fa2, fp1, fp2}; the non-band types leave the second edge of each pair at 0.
    const Edges edges = type == FilterType::LowPass    ? Edges{0.4L, 0, 0.3L, 0}
                        : type == FilterType::HighPass ? Edges{0.3L, 0, 0.4L, 0}
                        : type == FilterType::BandPass ? Edges{0.2L, 0.8L, 0.3L, 0.7L}
                                                       : Edges{0.3L, 0.7L, 0.2L, 0.8L};
    // Aa of 20, 25, 30, 35 and 40 dB gives five designs per type, 20 in all, from which both
    // parities must appear.
    for (int aa = 20; aa <= 40; aa += 5) {
      auto record = designFilter(Approximation::Butterworth, type, edges, 1, aa);
      ASSERT_FALSE(record.refused());
      const int sections = record.lastSection + 1;
      const bool firstOrderLast =
          record.sections[static_cast<std::size_t>(record.lastSection)][kDen2] == 0;
      // With 3 sections and a first-order last one, a low-pass has order 5; a band-pass of 3
      // sections has order 3.
      const int order = band ? sections : firstOrderLast ? 2 * sections - 1 : 2 * sections;
      EXPECT_EQ(record.order, order) << int(type) << " Aa=" << aa;
      parities[static_cast<std::size_t>(order % 2)] = true;
      const ExtendedJson json = ExtendedJson::parse(designJson(record, {}));
      EXPECT_EQ(json.at("order"), order);
    }
  }
  EXPECT_TRUE(parities[0] && parities[1]) << "odd and even orders both seen";
}

TEST(CliDesign, JsonOfAHandBuiltRecordWritesEveryRealInFull) {
  // A hand-built high-pass record with chosen reals, so the JSON's digits can be checked against
  // known values.
  FilterRecord record = iir::testing::handRecord(Approximation::Chebyshev, FilterType::HighPass, 0);
  record.spec.edges = {0.2L, 0, 0.3L, 0};
  record.spec.ap = 0.1L;
  record.spec.aa = 40;
  record.achievedAttenuation = 1.0L / 3.0L;
  record.sections[0] = {0.25L, -0.5L, 2.0L / 3.0L, -1.0L / 7.0L, 1.0L, 0.0L};
  record.rom[0][16] = -3;
  record.order = 1;
  std::string text = designJson(record, {true, false, true, false});
  // One third in long double, printed with 21 significant digits in exponent form; the last digits
  // come from the binary value, not from more threes.
  EXPECT_NE(text.find("\"achieved_attenuation\":3.33333333333333333342e-01"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("\\u0001"), std::string::npos);
  ExtendedJson json = ExtendedJson::parse(text);
  EXPECT_EQ(json["sections"][0]["a0"].get<long double>(), 2.0L / 3.0L);
  EXPECT_EQ(json["sections"][0]["b2"].get<long double>(), -1.0L / 7.0L);
  EXPECT_EQ(json["achieved_attenuation"].get<long double>(), 1.0L / 3.0L);
  // An unused band edge is written as null.
  EXPECT_TRUE(json["edges"]["fa2"].is_null());
  EXPECT_EQ(json["edges"]["fp1"].get<long double>(), 0.3L);
  EXPECT_EQ(json["rom"][0][16], -3);
  // Each section's ROM row holds 32 words.
  EXPECT_EQ(json["rom"][0].size(), 32u);
  EXPECT_EQ(json["order"], 1) << "b0 = 0: a first-order section alone";
}

}  // namespace
}  // namespace iir::cli
