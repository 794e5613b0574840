/*
 * Builds the three text reports of a filter record as rows of UTF-32 cells and supplies the number
 * formats they use. Each decimal format prints the magnitude through printf with kGuardDigits
 * extra digits. It then rounds half up on the digit string itself with incrementDigits and adds
 * the sign last, so a negative value rounds the same way as its magnitude. parametersReport,
 * coefficientTable and romMapReport place every line at a fixed window row. copyForm and fileForm
 * turn those same lines into the centred CR LF form that is copied out.
 */
#include "report_text/report_lines.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace iir::text {
namespace {

// Plain ASCII to cells.
std::u32string cells(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

std::u32string padRight(std::u32string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), U' ');
  return text;
}

std::u32string integerText(long long value) { return cells(std::to_string(value)); }

// printf into a string of whatever length the conversion needs.
template <typename... Args>
std::string print(const char* format, Args... args) {
  // A null buffer makes snprintf return only the length the conversion needs. The extra byte holds
  // the terminating null that the second call writes, and resize then drops it.
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

// Adds one unit in the last place of a string of decimal digits; returns
// whether a carry ran out of the first digit (the digits are then all 0).
bool incrementDigits(std::string& digits) {
  // Works from the last digit leftwards, skipping the point. Each 9 becomes 0 until a digit can be
  // raised. For example, "9.999999999" becomes "0.000000000" and the function returns true.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it == '.') continue;
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

// Guard digits printed beyond the kept ones, so that rounding half up on
// them is rounding half up on the value's decimal expansion: an extended
// real has at most 20 significant digits of its own, and printf rounds the
// guard digits correctly, so a spurious ...4999 → ...5000 cannot arise.
constexpr int kGuardDigits = 30;

std::u32string nonFinite(Real value, std::size_t width) {
  std::string text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "+INF");
  std::u32string out = cells(text);
  // Right-aligned to the field width so that a column stays aligned. A text already as wide as the
  // field gets no padding.
  if (out.size() < width) out.insert(0, width - out.size(), U' ');
  return out;
}

const std::u32string kTypeTitles[] = {U"ФИЛЬТР  НЧ", U"ФИЛЬТР  ВЧ", U"ПОЛОСОВОЙ  ФИЛЬТР",
                                      U"РЕЖЕКТОРНЫЙ  ФИЛЬТР"};

std::u32string approximationName(Approximation approximation) {
  switch (approximation) {
    case Approximation::Butterworth:
      return U"Аппроксимация Баттерворта";
    case Approximation::Chebyshev:
      return U"Аппроксимация Чебышева";
    case Approximation::Elliptic:
      break;
  }
  return U"Эллиптическая аппроксимация";
}

// A label padded to its column, then a value.
constexpr std::size_t kValueColumn = 51;
Line labelled(int row, std::u32string label, const std::u32string& value,
              std::size_t width = kValueColumn) {
  return {row, padRight(std::move(label), width) + value};
}

}  // namespace

// The printed text is the first digit, the point, 9 kept digits and then the guard digits. So
// substr(0, 11) keeps ten significant digits, and printed[11] is the first guard digit that
// decides the rounding.
std::u32string formatE18(Real value) {
  if (!std::isfinite(value)) return nonFinite(value, 18);
  // d.<guard digits>e±x: the first significant digit, then the rest.
  std::string printed = print("%.*Le", 9 + kGuardDigits, std::fabs(value));
  std::size_t e = printed.find('e');
  int exponent = std::stoi(printed.substr(e + 1));
  std::string mantissa = printed.substr(0, 11);  // d.ddddddddd
  // A carry out of the first digit means the mantissa was 9.999999999. The result becomes
  // 1.000000000 with the exponent one higher, which keeps exactly one digit before the point. For
  // example, 0.5 gives " 5.000000000E-0001".
  if (printed[11] >= '5' && incrementDigits(mantissa)) {
    mantissa = "1.000000000";
    ++exponent;
  }
  char exponentDigits[16];
  // Only the exponent's magnitude goes through %04d, and its sign is written separately. This
  // always gives a sign followed by at least four digits.
  std::snprintf(exponentDigits, sizeof exponentDigits, "%04d", exponent < 0 ? -exponent : exponent);
  return cells((value < 0 ? "-" : " ") + mantissa + "E" + (exponent < 0 ? "-" : "+") +
               exponentDigits);
}

std::u32string formatFixed7(Real value) {
  if (!std::isfinite(value)) return nonFinite(value, 8);
  std::string printed = print("%.*Lf", 7 + kGuardDigits, std::fabs(value));
  std::size_t point = printed.find('.');
  // The substring point + 8 keeps the point and seven decimals, and printed[point + 8] is the
  // first guard digit.
  std::string kept = printed.substr(0, point + 8);
  // When the carry runs out, every kept digit is 0, so a leading 1 is prepended. For example,
  // 9.99999996 becomes "10.0000000".
  if (printed[point + 8] >= '5' && incrementDigits(kept)) kept.insert(0, "1");
  if (value < 0) kept.insert(0, "-");
  if (kept.size() < 8) kept.insert(0, 8 - kept.size(), ' ');
  return cells(kept);
}

std::u32string formatHex16(std::int64_t word) {
  char digits[24];
  // The word is shown as its two's-complement bit pattern, so -1 prints as FFFFFFFFFFFFFFFF.
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(word));
  return cells(digits);
}

std::u32string copyForm(std::u32string_view text) {
  // The division truncates. A 70-cell text gets 4 spaces, and any text of 77 cells or more gets
  // the minimum of 1.
  long pad = (78 - static_cast<long>(text.size())) / 2;
  if (pad < 1) pad = 1;
  std::u32string out(static_cast<std::size_t>(pad), U' ');
  out.append(text);
  out.append(U"\r\n");
  return out;
}

std::u32string fileForm(const Report& report) {
  std::u32string out;
  for (const Page& page : report.pages) {
    for (const Line& line : page.lines) out += copyForm(line.text);
  }
  return out;
}

Report parametersReport(const FilterRecord& record) {
  if (record.refused()) return {};
  const Edges& edges = record.spec.edges;
  Page page{U"Параметры рассчитанного фильтра", kHelpReport, {}};
  auto& lines = page.lines;
  lines.push_back({2, kTypeTitles[static_cast<std::size_t>(record.spec.type)]});
  lines.push_back({3, approximationName(record.spec.approximation)});
  lines.push_back(
      labelled(6, U"Максимальное затухание в полосе пропускания, дБ:", formatE18(record.spec.ap)));
  lines.push_back(labelled(7, U"Минимальное затухание в полосе подавления, дБ:",
                           formatE18(record.achievedAttenuation)));
  lines.push_back(labelled(10, U"Количество звеньев:",
                           integerText(record.lastSection + 1) + std::u32string(16, U' '), 52));
  lines.push_back({13, U"Граничные частоты * Fн:"});
  // Band types have two pass and two stop edges, left and right. The other types have one of each.
  if (!isBand(record.spec.type)) {
    lines.push_back(labelled(14, U"пропускания:", formatE18(edges[kFp1])));
    lines.push_back(labelled(15, U"подавления:", formatE18(edges[kFa1])));
  } else {
    lines.push_back(labelled(14, U"пропускания слева:", formatE18(edges[kFp1])));
    lines.push_back(labelled(15, U"подавления слева:", formatE18(edges[kFa1])));
    lines.push_back(labelled(16, U"пропускания справа:", formatE18(edges[kFp2])));
    lines.push_back(labelled(17, U"подавления справа:", formatE18(edges[kFa2])));
  }
  lines.push_back({19, U"При реализации  в виде  структуры Пеледа-Лиу  запятая в коэффициентах"});
  lines.push_back({20, U"ПЗУ расположена после " + integerText(record.romIntegerBits()) +
                           U" разряда" + std::u32string(37, U' ')});
  return {{std::move(page)}};
}

Report coefficientTable(const FilterRecord& record) {
  if (record.refused()) return {};
  const std::u32string heading = U"Коэффициенты передаточной характеристики фильтра";
  Page page{heading, kHelpReport, {}};
  page.lines.push_back({kHeadingRow, heading});
  page.lines.push_back(
      {1, U"N звена       a0         a1         a2         b0         b1         b2   "});
  // The loop is also bounded by kSectionSlots, so a lastSection past the table never indexes
  // beyond it. Section i goes below the column header at row 1.
  for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
    const Sextet& s = record.sections[static_cast<std::size_t>(i)];
    std::u32string text = U"  " + integerText(i) + U"    ";
    // Digital order a0 a1 a2 b0 b1 b2 is the stored order reversed per polynomial.
    for (int slot : {kNum2, kNum1, kNum0, kDen2, kDen1, kDen0}) {
      std::u32string number = formatFixed7(s[static_cast<std::size_t>(slot)]);
      // A minus sign takes one of the two separating spaces, so values of the same integer width
      // occupy the same cells whether negative or not. For example, "  0.1234567" and "
      // -0.1234567" are both 11 cells.
      text += (number.front() == U'-' ? U" " : U"  ") + number;
    }
    page.lines.push_back({i + 2, std::move(text)});
  }
  return {{std::move(page)}};
}

Report romMapReport(const FilterRecord& record) {
  Report report;
  if (record.refused()) return report;
  const std::u32string header =
      U"Y2 Y1 X2 X1 X0      Значение           Y2 Y1 X2 X1 X0      Значение    ";
  for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
    const auto& words = record.rom[static_cast<std::size_t>(i)];
    std::u32string heading = U"Карта прошивки ПЗУ фильтра. Звено " + integerText(i);
    Page page{heading, kHelpRomMap, {}};
    page.lines.push_back({kHeadingRow, heading});
    page.lines.push_back({1, header});
    // Words 0..15 are the addresses with Y2 = 0 and are shown on the left. Words 16..31 have Y2 =
    // 1 and are shown on the right. Both halves of row r share the low four address bits of r.
    for (int r = 0; r < 16; ++r) {
      // The four low address bits Y1 X2 X1 X0 of both halves.
      std::u32string bits;
      for (int bit = 3; bit >= 0; --bit) {
        bits += ((r >> bit) & 1) ? U'1' : U'0';
        bits += U"  ";
      }
      std::u32string text = U"   0  " + bits + formatHex16(words[static_cast<std::size_t>(r)]) +
                            U"        1  " + bits +
                            formatHex16(words[static_cast<std::size_t>(16 + r)]) + U" ";
      page.lines.push_back({r + 3, std::move(text)});
    }
    report.pages.push_back(std::move(page));
  }
  return report;
}

}  // namespace iir::text
