// The three text reports of a design as pure data: every line with the
// window row it is placed at, one char32_t per screen cell.
//
// A result window shows `Line::text` centred at interior row `Line::row`;
// the copy channel (printer and report file) writes `copyForm(line.text)`
// for every line, encoded with toCp866(). Headings that are copied only
// (the coefficient table's and each ROM page's) have row kHeadingRow and
// never appear inside a window. A printed report starts once per Report,
// with kPrinterInitialise, before its first copied line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/filter_record.hpp"

namespace iir::text {

// Row of a heading that goes to the copies only, before its window opens.
inline constexpr int kHeadingRow = 0;
// Interior rows of a result window are 1..kLastWindowRow.
inline constexpr int kLastWindowRow = 21;
// Help contexts of the result windows.
inline constexpr int kHelpReport = 1100;
inline constexpr int kHelpRomMap = 1020;

// ESC @ (initialise) and CR LF, sent to the printer before every printed report.
inline constexpr std::string_view kPrinterInitialise = "\x1B\x40\r\n";

struct Line {
  int row = kHeadingRow;  // 1..21 in the window; kHeadingRow: copied only
  std::u32string text;    // at most 78 cells

  bool isHeading() const { return row == kHeadingRow; }
  bool operator==(const Line&) const = default;
};

// One result window: its frame title and help context, and its lines in the
// order they are put (a copied-only heading, if any, comes first).
struct Page {
  std::u32string title;
  int helpContext = kHelpReport;
  std::vector<Line> lines;
};

// A whole report. The ROM map has one page per section, paged by the user;
// the other reports have one page.
struct Report {
  std::vector<Page> pages;
};

// Filter parameters (type, approximation, Ap, achieved attenuation, section
// count, the band edges of its specification, ROM point position). A refused
// record gives an empty report.
Report parametersReport(const FilterRecord& record);

// Unquantised digital coefficients a0..b2 of sections 0..S. Section i is at
// row i + 2; band designs of more than 20 sections go past kLastWindowRow,
// and how such rows are shown is the window's concern.
Report coefficientTable(const FilterRecord& record);

// ROM words of sections 0..S, one page per section: the heading, the header
// at row 1 and 16 lines at rows 3..18.
Report romMapReport(const FilterRecord& record);

// The form in which a line is copied: P spaces, the text, CR LF, where
// P = max(1, (78 − length) div 2) counts every cell, trailing spaces too.
std::u32string copyForm(std::u32string_view text);

// Every copied line of a report in order, as the report file receives it
// (no printer initialise bytes).
std::u32string fileForm(const Report& report);

// Number formats of the reports.
// E18: sign cell, d.ddddddddd, E, exponent sign, four exponent digits; ten
// significant digits rounded half up.
std::u32string formatE18(Real value);
// Fixed point with seven decimals rounded half up, "-" when negative,
// right-aligned to at least 8 cells.
std::u32string formatFixed7(Real value);
// The 64-bit two's-complement word as 16 upper-case hex digits.
std::u32string formatHex16(std::int64_t word);

}  // namespace iir::text
