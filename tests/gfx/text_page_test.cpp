#include "gfx/text_page.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/font8x8.hpp"

namespace iir::gfx {
namespace {

const FrameGeometry kVga = frameGeometry(Canvas(Adapter::Vga));

PlotPage magnitudePage(std::vector<std::pair<int, int>> curve = {}) {
  PlotPage page{describeFrequencyFrame(kVga, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн"),
                std::move(curve)};
  return page;
}

bool isBraille(char32_t c) { return c >= U'\u2800' && c <= U'\u28FF'; }
int dotCount(char32_t c) { return isBraille(c) ? __builtin_popcount(c - U'\u2800') : 0; }

// Column of the first occurrence of `text` in a row, or -1.
int find(const TextPage& p, int row, const std::string& text) {
  const std::u32string line = decodeUtf8(p.rowText(row));
  const auto at = line.find(decodeUtf8(text));
  return at == std::u32string::npos ? -1 : static_cast<int>(at);
}

TEST(TextPageLayout, At80x25ThePlotAreaTakesAllButTheTextsRoomAndLeavesTheLastRowFree) {
  const TextPageLayout l = textPageLayout(magnitudePage().frame, 80, 25);
  EXPECT_EQ(l.pageRows, 24);
  EXPECT_EQ(l.axisCol, 9);    // right of the nine-character y labels
  EXPECT_EQ(l.rightCol, 73);  // half an x label and the arrowhead beyond
  EXPECT_EQ(l.axisRow, 21);   // two rows below it: x labels and caption
  EXPECT_EQ(l.topRow, 1);     // title, caption and arrowhead above
  EXPECT_EQ(l.dotsWide, 130);
  EXPECT_EQ(l.dotsHigh, 84);
  // A y caption wider than the labels gets a row of its own, and the area
  // an even number of rows, which keeps the middle grid line off a border.
  PlotPage phase{describeLinearFrame(kVga, 0, 1, -3, 3, "ФЧХ", "Ф(jw), рад", "w * Fн"), {}};
  EXPECT_EQ(textPageLayout(phase.frame, 80, 25).topRow, 3);
}

// Every label of the pixel frame, with its very string, on its own row or in
// its own place, in the frame's colours on the page's blue.
TEST(TextPage, LabelsTitleAndCaptionsAreTheFramesOwnTexts) {
  const TextPage p = composeTextPage(magnitudePage(), 80, 25);
  const TextPageLayout l = textPageLayout(magnitudePage().frame, 80, 25);

  // Y labels at the left edge: 0 dB on the top grid row, 80 dB on the x axis.
  EXPECT_EQ(find(p, l.topRow, "  0.00000"), 0);
  EXPECT_EQ(find(p, l.axisRow, " 80.00000"), 0);
  std::vector<int> labelRows;
  for (int r = 0; r < l.pageRows; ++r)
    if (find(p, r, ".00000") == 3) labelRows.push_back(r);
  EXPECT_EQ(labelRows.size(), 11u) << "eleven y labels on eleven rows";

  // X labels below the axis, left to right, centred on their grid columns.
  const int xRow = l.axisRow + 1;
  int previous = -1;
  for (const char* label :
       {" 0.00000", " 0.16667", " 0.33333", " 0.50000", " 0.66667", " 0.83333", " 1.00000"}) {
    const int at = find(p, xRow, label);
    EXPECT_GT(at, previous) << label;
    previous = at;
  }
  // Title centred on the screen, captions at their corners, all yellow.
  const int title = find(p, 0, "АЧХ ФИЛЬТРА");
  EXPECT_EQ(title, 34);  // (639 − 88) div 2 = 275 px
  EXPECT_EQ(find(p, 0, "H(jw), дБ"), 0);
  EXPECT_EQ(find(p, l.pageRows - 1, "w * Fн"), 73);
  EXPECT_EQ(p.at(title, 0).fg, kYellow);
  EXPECT_EQ(p.at(0, 0).fg, kYellow);
  EXPECT_EQ(p.at(1, l.topRow).fg, kLightGrey);
  EXPECT_EQ(p.at(1, l.topRow).bg, kBlue);

  // The hint, outside the page, in the terminal's own colours.
  EXPECT_EQ(find(p, 24, "Страница 1 из 1 · нажмите любую клавишу"), 0);
  EXPECT_EQ(p.at(0, 24).bg, kDefaultColour);
}

TEST(TextPage, AxesAreBoxLinesWithTicksAtTheGridAndArrowheads) {
  const TextPage p = composeTextPage(magnitudePage(), 80, 25);
  const TextPageLayout l = textPageLayout(magnitudePage().frame, 80, 25);
  EXPECT_EQ(p.at(l.axisCol, l.axisRow).ch, U'└');
  EXPECT_EQ(p.at(l.axisCol, l.topRow).ch, U'┤');  // the 0 dB grid line
  EXPECT_EQ(p.at(l.axisCol, l.topRow - 1).ch, U'▲');
  EXPECT_EQ(p.at(77, l.axisRow).ch, U'►');  // the x axis ends at 586 px
  int ticks = 0;
  for (int c = l.axisCol + 1; c < 77; ++c) {
    const char32_t ch = p.at(c, l.axisRow).ch;
    EXPECT_TRUE(ch == U'─' || ch == U'┬') << c;
    ticks += ch == U'┬';
    EXPECT_EQ(p.at(c, l.axisRow).fg, kYellow);
  }
  EXPECT_EQ(ticks, 6) << "one tick per x label right of the y axis";
}

TEST(TextPage, TheGridIsSparseGreyDotsAndTheCurveBrightWhite) {
  const TextPageLayout l = textPageLayout(magnitudePage().frame, 80, 25);
  // A flat curve halfway down the plot area.
  const TextPage p =
      composeTextPage(magnitudePage({{0, kVga.ph / 2}, {kVga.pw, kVga.ph / 2}}), 80, 25);
  int curveRow = -1;
  for (int r = l.topRow; r < l.axisRow; ++r) {
    int white = 0;
    for (int c = l.axisCol + 1; c <= l.rightCol; ++c) {
      const TextCell cell = p.at(c, r);
      ASSERT_TRUE(isBraille(cell.ch)) << r << "," << c;
      if (cell.fg == kWhite) {
        ++white;
        EXPECT_FALSE(cell.dim);
      } else {
        EXPECT_EQ(cell.fg, kLightGrey);
        EXPECT_LE(dotCount(cell.ch), 2) << "grid cells hold a dot or two";
        EXPECT_EQ(cell.dim, dotCount(cell.ch) > 0) << "grid dots are faint";
      }
    }
    if (white > 0) {
      EXPECT_EQ(white, l.rightCol - l.axisCol) << "the curve crosses the whole area";
      EXPECT_EQ(curveRow, -1) << "a flat line lies on one row";
      curveRow = r;
    }
  }
  EXPECT_NEAR(curveRow, (l.topRow + l.axisRow) / 2, 1);
}

// A time response: 240 samples two pixel columns apart, alternating between
// the extremes. The path joins them, so every dot column between the axes has
// curve dots and both extremes are reached.
TEST(TextPage, TimeResponsesAreAConnectedPathThroughEverySample) {
  std::vector<std::pair<int, int>> zigzag;
  for (int n = 0; n <= 239; ++n) zigzag.emplace_back(2 * n, n % 2 == 0 ? 0 : kVga.ph);
  PlotPage page{describeTimeFrame(kVga, -1, 1, 239, "ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА"), zigzag};
  const TextPage p = composeTextPage(page, 80, 25);
  const TextPageLayout l = textPageLayout(page.frame, 80, 25);
  for (int c = l.axisCol + 1; c < l.rightCol; ++c) {
    EXPECT_EQ(p.at(c, l.topRow).fg, kWhite) << c;
    EXPECT_EQ(p.at(c, l.axisRow - 1).fg, kWhite) << c;
    for (int r = l.topRow; r < l.axisRow; ++r) {
      EXPECT_EQ(p.at(c, r).fg, kWhite) << "a gap at " << r << "," << c;
    }
  }
  // The sample axis labels, every 17th sample, as the pixel frame writes them.
  EXPECT_GE(find(p, l.axisRow + 1, "   0"), 0);
  EXPECT_GT(find(p, l.axisRow + 1, "  17"), find(p, l.axisRow + 1, "   0"));
  EXPECT_GT(find(p, l.axisRow + 1, " 238"), find(p, l.axisRow + 1, " 221"));
  EXPECT_GE(find(p, l.axisRow, " -1.00000"), 0);
  EXPECT_EQ(find(p, l.topRow, "  1.00000"), 0);
}

// In a narrow terminal the sample labels cannot all fit: those that would
// cover another are left out, whole, and the y axis stays right of the y
// labels.
TEST(TextPage, NarrowTerminalsThinTheLabelsInsteadOfOverprintingThem) {
  PlotPage page{describeTimeFrame(kVga, -1, 1, 239, "ИХ"), {{0, 0}, {478, kVga.ph}}};
  const TextPage p = composeTextPage(page, 40, 12);
  const TextPageLayout l = textPageLayout(page.frame, 40, 12);
  EXPECT_EQ(l.axisCol, 9);
  EXPECT_EQ(p.at(l.axisCol, l.axisRow).ch, U'└');
  EXPECT_EQ(find(p, l.axisRow, " -1.00000"), 0);
  std::istringstream labels(p.rowText(l.axisRow + 1));
  int count = 0;
  for (std::string token; labels >> token; ++count) {
    const int sample = std::stoi(token);
    EXPECT_EQ(sample % 17, 0) << token;
  }
  EXPECT_GE(count, 4);
}

TEST(TextPage, ALargerTerminalIsUsedWhole) {
  const TextPage p = composeTextPage(magnitudePage({{0, 0}, {kVga.pw, kVga.ph}}), 200, 60);
  const TextPageLayout l = textPageLayout(magnitudePage().frame, 200, 60);
  EXPECT_EQ(l.pageRows, 59);
  EXPECT_EQ(l.axisRow, 56);
  EXPECT_GE(l.rightCol, 170);
  EXPECT_GE(l.dotsHigh, 4 * 45);
  EXPECT_EQ(find(p, l.axisRow, " 80.00000"), 0);
  EXPECT_GE(find(p, l.axisRow + 1, " 1.00000"), 160);
  EXPECT_EQ(find(p, 59, "Страница 1 из 1"), 0);
  // The diagonal runs from the top-left to the bottom-right cell of the area.
  EXPECT_EQ(p.at(l.axisCol, l.topRow).fg, kWhite);
  EXPECT_EQ(p.at(l.rightCol, l.axisRow).fg, kWhite);
}

// The rows where a page's curve shows (white cells right of the y axis).
std::vector<int> curveRows(const TextPage& p, const TextPageLayout& l) {
  std::vector<int> rows;
  for (int r = 0; r < l.pageRows; ++r) {
    for (int c = l.axisCol + 1; c <= l.rightCol; ++c) {
      if (p.at(c, r).fg == kWhite) {
        rows.push_back(r);
        break;
      }
    }
  }
  return rows;
}

// One scale for labels, ticks, grid and curve: a curve that is constant at
// a y label's value lies on that label's row, and a vertical stroke at an x
// label's value in that label's column, at every terminal size.
TEST(TextPage, EachLabelNamesTheRowAndColumnOfItsValue) {
  const std::pair<int, int> sizes[] = {{80, 25},  {120, 40}, {200, 60},
                                       {100, 30}, {64, 20},  {90, 50}};
  for (auto [cols, rows] : sizes) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    const PlotPage empty = magnitudePage();
    const TextPageLayout l = textPageLayout(empty.frame, cols, rows);
    const TextPage grid = composeTextPage(empty, cols, rows);
    for (int i = 0; i <= 10; ++i) {
      // Label i reads 80·(1 − 0.1·i) dB; its curve row is that attenuation
      // times ph / maxy, rounded, below the top of the plot area.
      const std::string label = formatFixed5(80 * (1 - 0.1L * i), 9);
      int labelRow = -1;
      for (int r = 0; r < l.pageRows; ++r)
        if (find(grid, r, label) == 0) labelRow = r;
      ASSERT_GE(labelRow, 0) << label;
      const int y = static_cast<int>(std::lround(kVga.ph * (1 - 0.1 * i)));
      const TextPage flat = composeTextPage(magnitudePage({{0, y}, {kVga.pw, y}}), cols, rows);
      EXPECT_EQ(curveRows(flat, l), std::vector<int>{labelRow}) << label;
      // The tick on the axis and the grid's dots on the same row.
      EXPECT_EQ(grid.at(l.axisCol, labelRow).ch, i == 0 ? U'└' : U'┤') << label;
      int gridDots = 0;
      for (int c = l.axisCol + 1; c <= l.rightCol; ++c)
        gridDots += dotCount(grid.at(c, labelRow).ch);
      if (i > 0) {
        EXPECT_GT(gridDots, 0) << label;
      }
    }
    for (int i = 0; i <= 6; ++i) {
      const std::string label = formatFixed5(i / 6.0L, 8);
      const int left = find(grid, l.axisRow + 1, label);
      ASSERT_GE(left, 0) << label;
      const int centre = left + 4;  // "0.16667" after a space, centred on its column
      // The curve's x for the frequency i/6 of the plot's n = pw steps.
      const int x = static_cast<int>(std::lround(kVga.pw * i / 6.0));
      const TextPage stroke = composeTextPage(magnitudePage({{x, 0}, {x, kVga.ph}}), cols, rows);
      for (int r = l.topRow; r < l.axisRow; ++r) {
        for (int c = l.axisCol; c <= l.rightCol; ++c)
          EXPECT_EQ(stroke.at(c, r).fg == kWhite, c == centre) << label << " at " << r << "," << c;
      }
      if (i > 0) {
        EXPECT_EQ(grid.at(centre, l.axisRow).ch, U'┬') << label;
      }
    }
  }
}

TEST(TextPage, PagesOfAPlotAreNumberedInTheHint) {
  PlotPage page = magnitudePage();
  page.pageNumber = 2;
  page.pageCount = 5;
  const TextPage p = composeTextPage(page, 80, 25);
  EXPECT_EQ(find(p, 24, "Страница 2 из 5 · нажмите любую клавишу"), 0);
}

TEST(TextPage, TinyTerminalsGetWhatFitsAndNothingBreaks) {
  for (auto [cols, rows] : {std::pair{1, 1}, {2, 2}, {10, 3}, {40, 10}, {0, 0}}) {
    const TextPage p =
        composeTextPage(magnitudePage({{0, -1}, {kVga.pw, kVga.ph + 1}}), cols, rows);
    EXPECT_EQ(p.cols(), cols);
    EXPECT_EQ(p.rows(), rows);
  }
  // 40 × 10, the smallest terminal the program still draws in: the page's
  // marks are all there.
  const TextPage p = composeTextPage(magnitudePage(), 40, 10);
  std::string all;
  for (int r = 0; r < p.rows(); ++r) all += p.rowText(r);
  EXPECT_NE(all.find("▲"), std::string::npos);
  EXPECT_NE(all.find("АЧХ ФИЛЬТРА"), std::string::npos);
}

TEST(TextPageEncoding, SixteenColoursOrTheExactPaletteIn24Bits) {
  const TextPage p = composeTextPage(magnitudePage({{0, 0}, {kVga.pw, kVga.ph}}), 80, 25);
  const std::string ansi = encodeTextPage(p, false);
  const std::string direct = encodeTextPage(p, true);
  EXPECT_EQ(ansi.find("38;2;"), std::string::npos);
  EXPECT_NE(ansi.find(";44m"), std::string::npos);           // blue page
  EXPECT_NE(ansi.find(";97;44m"), std::string::npos);        // bright white curve
  EXPECT_NE(ansi.find("\x1b[2;37;44m"), std::string::npos);  // faint grey grid
  EXPECT_NE(ansi.find(";93;44m"), std::string::npos);        // yellow texts
  EXPECT_NE(direct.find("48;2;0;0;170m"), std::string::npos);
  EXPECT_NE(direct.find("38;2;255;255;255;48;2;0;0;170m"), std::string::npos);
  EXPECT_NE(direct.find("38;2;170;170;170;48;2;0;0;170m"), std::string::npos);  // grey labels
  // A 256-colour terminal: one palette entry per colour (here 16 + index,
  // entries set to the VGA values).
  std::array<int, 16> entries{};
  for (int i = 0; i < 16; ++i) entries[static_cast<std::size_t>(i)] = 16 + i;
  const std::string indexed = encodeTextPage(p, TextColours{false, entries});
  EXPECT_NE(indexed.find("38;5;31;48;5;17m"), std::string::npos);  // white on blue
  EXPECT_NE(indexed.find("38;5;23;48;5;17m"), std::string::npos);  // light grey on blue
  EXPECT_EQ(indexed.find("38;2;"), std::string::npos);
  for (const std::string* s : {&ansi, &direct, &indexed}) {
    EXPECT_EQ(s->substr(0, 6), "\x1b[1;1H");
    EXPECT_NE(s->find("\x1b[25;1H"), std::string::npos);
    EXPECT_NE(s->find("АЧХ ФИЛЬТРА"), std::string::npos);
    EXPECT_EQ(s->substr(s->size() - 4), "\x1b[0m");
  }
}

}  // namespace
}  // namespace iir::gfx
