/*
 * Checks the report texts built from hand-filled FilterRecords: the fixed-width number formats,
 * copyForm's centring of a line for the file copy, and the parameters, coefficient and ROM map
 * reports. Each report is a list of pages whose lines carry a window row and a text, and fileForm
 * joins the copied lines of all pages, so the exact line widths checked here decide where the
 * copies land. A refused record gives no pages in any of the three reports. Texts are compared as
 * UTF-8 strings.
 */
#include "report_text/report_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "report_text/cp866.hpp"
#include "support/hand_record.hpp"

namespace iir::text {
namespace {

using iir::testing::addSection;
using iir::testing::handRecord;
using iir::testing::markRefused;

// Turns the UTF-32 texts into std::string so comparisons and failure messages work on plain
// strings.
std::string u8(const std::u32string& text) { return toUtf8(text); }

std::u32string spaces(std::size_t n) { return std::u32string(n, U' '); }

// The line at a row of a single-page report (fails the test if absent).
const Line& at(const Report& report, int row) {
  // Looks lines up by row, not by position, because empty window rows have no Line at all.
  for (const Line& line : report.pages.at(0).lines) {
    if (line.row == row) return line;
  }
  ADD_FAILURE() << "no line at row " << row;
  // A static default Line gives the caller a reference that stays valid after the failure is
  // recorded, so the test can go on.
  static const Line kNone;
  return kNone;
}

// Sign or blank, one digit, a point, nine decimals, E and a signed four-digit exponent: 1 + 1 + 1
// + 9 + 1 + 1 + 4 = 18 characters, which the loop checks for every case.
TEST(NumberFormats, E18) {
  struct Case {
    Real value;
    const char* text;
  } cases[] = {
      {0.0L, " 0.000000000E+0000"},
      {0.3L, " 3.000000000E-0001"},
      {45.0L, " 4.500000000E+0001"},
      {0.1L, " 1.000000000E-0001"},
      {-1.5L, "-1.500000000E+0000"},
      {123456789012.0L, " 1.234567890E+0011"},
      // 2^-15 = 3.0517578125e-5 exactly: the dropped 5 rounds up, not to even.
      {std::ldexp(1.0L, -15), " 3.051757813E-0005"},
      // A carry out of the first digit gives 1.000000000 and the next exponent.
      {9.99999999996L, " 1.000000000E+0001"},
      {-9.99999999996e-10L, "-1.000000000E-0009"},
      // The extended range needs all four exponent digits.
      {1.0e-4000L, " 1.000000000E-4000"},
  };
  for (const Case& c : cases) {
    std::u32string text = formatE18(c.value);
    // The value is streamed as a double only to label a failure; the formatted value is still the
    // Real.
    EXPECT_EQ(u8(text), c.text) << static_cast<double>(c.value);
    EXPECT_EQ(text.size(), 18u);
  }
}

// Seven decimals with no padding, so the width grows with the sign and the integer part, as
// 9.99999996 rounding up to 10.0000000 shows.
TEST(NumberFormats, Fixed7) {
  struct Case {
    Real value;
    const char* text;
  } cases[] = {
      {0.25L, "0.2500000"},
      {-1.1429805L, "-1.1429805"},
      {1.0L, "1.0000000"},
      {0.0L, "0.0000000"},
      {0.41280164L, "0.4128016"},
      {0.41280165001L, "0.4128017"},
      // 2^-8 = 0.00390625 exactly: half up, not half to even.
      {std::ldexp(1.0L, -8), "0.0039063"},
      {9.99999996L, "10.0000000"},
      {-123.456L, "-123.4560000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(u8(formatFixed7(c.value)), c.text) << static_cast<double>(c.value);
  }
}

// The 64-bit two's-complement pattern in sixteen upper-case hex digits, so −3 and INT64_MIN show
// their high bits set.
TEST(NumberFormats, Hex16) {
  EXPECT_EQ(u8(formatHex16(-3)), "FFFFFFFFFFFFFFFD");
  EXPECT_EQ(u8(formatHex16(0)), "0000000000000000");
  EXPECT_EQ(u8(formatHex16(0x1A2B)), "0000000000001A2B");
  EXPECT_EQ(u8(formatHex16(INT64_MIN)), "8000000000000000");
  EXPECT_EQ(u8(formatHex16(INT64_MAX)), "7FFFFFFFFFFFFFFF");
}

// The cases fit a left pad of (78 − length) / 2 rounded down but never below one: 69 gives 9 / 2 =
// 4, 77 gives 0 which becomes 1, and 0 gives 39; each line then ends in CR LF.
TEST(CopyForm, PadsToCentreWithAtLeastOneSpace) {
  struct Case {
    std::size_t length;
    std::size_t pad;
  } cases[] = {{17, 30}, {23, 27}, {68, 5}, {69, 4}, {70, 4}, {77, 1}, {78, 1}, {0, 39}};
  for (const Case& c : cases) {
    std::u32string text(c.length, U'ж');
    EXPECT_EQ(copyForm(text), spaces(c.pad) + text + U"\r\n") << c.length;
  }
}

// The default design's shape: band-pass elliptic with twelve sections.
class ParametersReport : public ::testing::Test {
 protected:
  // Twelve sections means lastSection 11, since sections run from 0 to lastSection.
  ParametersReport() : record(handRecord(Approximation::Elliptic, FilterType::BandPass, 11)) {
    record.spec.ap = 0.1L;
    // Shown as 4.512345679E+0001: the dropped 9 rounds the last kept 8 up.
    record.achievedAttenuation = 45.123456789L;
    record.romExponent = 3;  // ROM integer bits after quantisation
    // The report reads edges[2] and edges[3] as the left and right passband edges and edges[0] and
    // edges[1] as the left and right stopband edges, as rows 14 to 17 below show.
    record.spec.edges = {0.2L, 0.8L, 0.3L, 0.7L};
  }
  FilterRecord record;
};

// Lines exist only for rows 2, 3, 6, 7, 10, 13 to 17, 19 and 20; the other window rows stay empty,
// and no line is a heading.
TEST_F(ParametersReport, BandPassLinesAndRows) {
  Report report = parametersReport(record);
  ASSERT_EQ(report.pages.size(), 1u);
  const Page& page = report.pages[0];
  EXPECT_EQ(u8(page.title), "Параметры рассчитанного фильтра");
  EXPECT_EQ(page.helpContext, 1100);

  struct Expected {
    int row;
    std::u32string text;
  } expected[] = {
      {2, U"ПОЛОСОВОЙ  ФИЛЬТР"},
      {3, U"Эллиптическая аппроксимация"},
      {6,
       U"Максимальное затухание в полосе пропускания, дБ:   "
       U" 1.000000000E-0001"},
      {7,
       U"Минимальное затухание в полосе подавления, дБ:     "
       U" 4.512345679E+0001"},
      {10, U"Количество звеньев:" + spaces(33) + U"12" + spaces(16)},
      {13, U"Граничные частоты * Fн:"},
      {14, U"пропускания слева:" + spaces(33) + U" 3.000000000E-0001"},
      {15, U"подавления слева:" + spaces(34) + U" 2.000000000E-0001"},
      {16, U"пропускания справа:" + spaces(32) + U" 7.000000000E-0001"},
      {17, U"подавления справа:" + spaces(33) + U" 8.000000000E-0001"},
      {19, U"При реализации  в виде  структуры Пеледа-Лиу  запятая в коэффициентах"},
      {20, U"ПЗУ расположена после 3 разряда" + spaces(37)},
  };
  // Checking the count first keeps the index loop inside the expected table.
  ASSERT_EQ(page.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    EXPECT_EQ(page.lines[i].row, expected[i].row);
    EXPECT_EQ(u8(page.lines[i].text), u8(expected[i].text));
    EXPECT_FALSE(page.lines[i].isHeading());
  }
  // The widths the copies' centring relies on.
  for (int row : {6, 7, 14, 15, 16, 17, 19}) EXPECT_EQ(at(report, row).text.size(), 69u) << row;
  EXPECT_EQ(at(report, 10).text.size(), 70u);
  EXPECT_EQ(at(report, 20).text.size(), 68u);
}

// Butterworth with five sections (last index 4): the one-digit count shortens the count line by
// one, and only one passband and one stopband edge row are printed, at rows 14 and 15, leaving ten
// lines.
TEST_F(ParametersReport, LowPassHasTwoEdgeRowsAndFewerSectionsNarrowTheCountLine) {
  FilterRecord lowPass = handRecord(Approximation::Butterworth, FilterType::LowPass, 4);
  lowPass.spec.ap = 1;
  lowPass.achievedAttenuation = 40;
  // The zeros fill edge slots a low-pass report does not show.
  lowPass.spec.edges = {0.4L, 0, 0.3L, 0};
  Report report = parametersReport(lowPass);
  EXPECT_EQ(u8(at(report, 2).text), "ФИЛЬТР  НЧ");
  EXPECT_EQ(u8(at(report, 3).text), "Аппроксимация Баттерворта");
  EXPECT_EQ(u8(at(report, 14).text), u8(U"пропускания:" + spaces(39) + U" 3.000000000E-0001"));
  EXPECT_EQ(u8(at(report, 15).text), u8(U"подавления:" + spaces(40) + U" 4.000000000E-0001"));
  EXPECT_EQ(at(report, 10).text.size(), 69u);
  for (const Line& line : report.pages[0].lines) {
    EXPECT_NE(line.row, 16);
    EXPECT_NE(line.row, 17);
  }
  EXPECT_EQ(report.pages[0].lines.size(), 10u);
}

TEST_F(ParametersReport, TitlesByTypeAndApproximation) {
  struct Case {
    FilterType type;
    Approximation approximation;
    const char* title;
    const char* name;
  } cases[] = {
      {FilterType::HighPass, Approximation::Chebyshev, "ФИЛЬТР  ВЧ", "Аппроксимация Чебышева"},
      {FilterType::BandStop, Approximation::Elliptic, "РЕЖЕКТОРНЫЙ  ФИЛЬТР",
       "Эллиптическая аппроксимация"},
  };
  for (const Case& c : cases) {
    FilterRecord r = handRecord(c.approximation, c.type, 0);
    Report report = parametersReport(r);
    EXPECT_EQ(u8(at(report, 2).text), c.title);
    EXPECT_EQ(u8(at(report, 3).text), c.name);
  }
}

TEST_F(ParametersReport, RefusedRecordGivesNoReports) {
  // The fixture's full band-pass record is reused so only the refusal differs.
  markRefused(record);
  EXPECT_TRUE(parametersReport(record).pages.empty());
  EXPECT_TRUE(coefficientTable(record).pages.empty());
  EXPECT_TRUE(romMapReport(record).pages.empty());
}

// Each copied line is centred by copyForm and ends in CR LF: the 17-character title gets (78 − 17)
// / 2 = 30 spaces, the 27-character approximation name 25, and the 69-wide rows 4.
TEST_F(ParametersReport, FileFormIsTheCopiedLinesInOrder) {
  std::u32string file = fileForm(parametersReport(record));
  std::u32string expectedStart = spaces(30) + U"ПОЛОСОВОЙ  ФИЛЬТР\r\n" + spaces(25) +
                                 U"Эллиптическая аппроксимация\r\n" + spaces(4) +
                                 U"Максимальное затухание";
  EXPECT_EQ(u8(file.substr(0, expectedStart.size())), u8(expectedStart));
  // Twelve lines, no blank ones for the empty window rows.
  std::size_t lines = 0;
  // Counts CR LF pairs by searching again just past each pair found.
  for (std::size_t p = file.find(U"\r\n"); p != std::u32string::npos; p = file.find(U"\r\n", p + 2))
    ++lines;
  EXPECT_EQ(lines, 12u);
  // A doubled CR LF would mean an empty window row had been copied as a blank line.
  EXPECT_EQ(file.find(U"\r\n\r\n"), std::u32string::npos);
  EXPECT_NE(file.find(spaces(27) + U"Граничные частоты * Fн:\r\n"), std::u32string::npos);
  EXPECT_NE(file.find(U"\r\n" + spaces(5) + U"ПЗУ расположена после 3"), std::u32string::npos);
}

// Takes a section in the order a0 a1 a2 b0 b1 b2 and stores each triple reversed, a0 in the kNum2
// slot down to b2 in kDen0, which is how the table expects to read them.
void setSection(FilterRecord& r, int i, Sextet digital /* a0 a1 a2 b0 b1 b2 */) {
  Sextet& s = r.sections[static_cast<std::size_t>(i)];
  s[kNum2] = digital[0];
  s[kNum1] = digital[1];
  s[kNum0] = digital[2];
  s[kDen2] = digital[3];
  s[kDen1] = digital[4];
  s[kDen0] = digital[5];
}

TEST(CoefficientTable, HeadingHeaderAndSectionLines) {
  FilterRecord r = handRecord(Approximation::Elliptic, FilterType::LowPass, 1);
  setSection(r, 0, {0.0674553L, 0.1349106L, 0.0674553L, 1.0L, -1.1429805L, 0.4128016L});
  setSection(r, 1, {0.0L, 0.5L, 0.5L, 0.0L, 1.0L, -0.25L});  // first-order last section
  Report report = coefficientTable(r);
  ASSERT_EQ(report.pages.size(), 1u);
  const Page& page = report.pages[0];
  EXPECT_EQ(u8(page.title), "Коэффициенты передаточной характеристики фильтра");
  EXPECT_EQ(page.helpContext, 1100);
  ASSERT_EQ(page.lines.size(), 4u);
  EXPECT_TRUE(page.lines[0].isHeading());
  EXPECT_EQ(page.lines[0].text, page.title);
  EXPECT_EQ(page.lines[1].row, 1);
  EXPECT_EQ(u8(page.lines[1].text),
            "N звена       a0         a1         a2         b0         b1         b2   ");
  EXPECT_EQ(page.lines[1].text.size(), 74u);
  EXPECT_EQ(page.lines[2].row, 2);
  EXPECT_EQ(u8(page.lines[2].text),
            "  0      0.0674553  0.1349106  0.0674553  1.0000000 -1.1429805  0.4128016");
  EXPECT_EQ(page.lines[2].text.size(), 73u);
  EXPECT_EQ(page.lines[3].row, 3);
  EXPECT_EQ(u8(page.lines[3].text),
            "  1      0.0000000  0.5000000  0.5000000  0.0000000  1.0000000 -0.2500000");
}

// Section lines go on past twenty on one page, rows 2 to 27 for sections 0 to 25; a two-digit
// section number shifts the rest of its line one column right, making it 74 wide instead of 73.
TEST(CoefficientTable, EverySectionAlsoBeyondTwentyAndTwoDigitNumbersShift) {
  FilterRecord r = handRecord(Approximation::Elliptic, FilterType::BandPass, 25);
  for (int i = 0; i <= 25; ++i) setSection(r, i, {0.5L, 0, -0.5L, 1, 0, 0.25L});
  Report report = coefficientTable(r);
  const auto& lines = report.pages.at(0).lines;
  ASSERT_EQ(lines.size(), 2u + 26u);
  EXPECT_EQ(lines.back().row, 27);
  EXPECT_EQ(u8(lines[2 + 9].text).substr(0, 16), "  9      0.50000");
  EXPECT_EQ(u8(lines[2 + 10].text).substr(0, 16), "  10      0.5000");
  EXPECT_EQ(lines[2 + 10].text.size(), 74u);
}

// Each page has a heading, a two-column header and sixteen rows; row k shows word k on the left
// and word k + 16 on the right, with the word index split into the bits Y2 Y1 X2 X1 X0, where Y2
// picks the column.
TEST(RomMapReport, OnePagePerSectionWithSixteenLines) {
  FilterRecord r = handRecord(Approximation::Chebyshev, FilterType::LowPass, 1);
  // Section 1 holds each word's own index, so a row's values can be read off its address bits.
  for (int k = 0; k < kRomWords; ++k) r.rom[1][static_cast<std::size_t>(k)] = k;
  // −3 in word 16 of section 0 lands in the right column of row 0 as its two's-complement hex.
  r.rom[0][16] = -3;
  Report report = romMapReport(r);
  ASSERT_EQ(report.pages.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const Page& page = report.pages[static_cast<std::size_t>(i)];
    std::string heading = "Карта прошивки ПЗУ фильтра. Звено " + std::to_string(i);
    EXPECT_EQ(u8(page.title), heading);
    EXPECT_EQ(page.helpContext, 1020);
    ASSERT_EQ(page.lines.size(), 18u);
    EXPECT_TRUE(page.lines[0].isHeading());
    EXPECT_EQ(u8(page.lines[0].text), heading);
    EXPECT_EQ(u8(page.lines[1].text),
              "Y2 Y1 X2 X1 X0      Значение           Y2 Y1 X2 X1 X0      Значение    ");
    EXPECT_EQ(page.lines[1].text.size(), 71u);
    for (int k = 0; k < 16; ++k) {
      const Line& line = page.lines[static_cast<std::size_t>(k + 2)];
      EXPECT_EQ(line.row, k + 3);
      EXPECT_EQ(line.text.size(), 74u);
    }
  }
  EXPECT_EQ(u8(report.pages[0].lines[2].text),
            "   0  0  0  0  0  0000000000000000        1  0  0  0  0  FFFFFFFFFFFFFFFD ");
  // r = 0b1011: Y1 = 1, X2 = 0, X1 = 1, X0 = 1; words 11 and 27.
  EXPECT_EQ(u8(report.pages[1].lines[2 + 11].text),
            "   0  1  0  1  1  000000000000000B        1  1  0  1  1  000000000000001B ");
}

// Three sections give three pages of 18 lines each; each 35-character heading is centred with (78
// − 35) / 2 = 21 spaces and each 74-wide ROM row with 2.
TEST(RomMapReport, FileFormHoldsEveryHeadingAndLine) {
  FilterRecord r = handRecord(Approximation::Elliptic, FilterType::BandPass, 2);
  std::u32string file = fileForm(romMapReport(r));
  for (int i = 0; i < 3; ++i) {
    std::u32string heading = U"Карта прошивки ПЗУ фильтра. Звено " + std::u32string(1, U'0' + i);
    // Prepending a newline lets a heading at the very start of the file match the same pattern as
    // the others.
    EXPECT_NE((U"\n" + file).find(U"\n" + spaces(21) + heading + U"\r\n"), std::u32string::npos)
        << i;
  }
  std::size_t lines = 0;
  // Counting LF alone works because every copied line ends in CR LF.
  for (char32_t c : file) lines += c == U'\n';
  EXPECT_EQ(lines, 3u * 18u);
  EXPECT_NE(file.find(spaces(2) + U"   0  0  0  0  0  "), std::u32string::npos);
}

}  // namespace
}  // namespace iir::text
