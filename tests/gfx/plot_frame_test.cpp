#include "gfx/plot_frame.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/font8x8.hpp"

namespace iir::gfx {
namespace {

// Reads `count` characters of text drawn in `colour` with its top-left corner
// at (left, top), by matching each 8×8 cell against the glyphs of `alphabet`.
// An unrecognised cell reads as '?'. Returns UTF-8.
std::string readText(const Canvas& c, int left, int top, int count, std::uint8_t colour,
                     std::u32string_view alphabet) {
  std::u32string out;
  for (int k = 0; k < count; ++k) {
    Glyph cell{};
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        if (c.at(left + 8 * k + bit, top + row) == colour) {
          cell[row] |= static_cast<std::uint8_t>(0x80 >> bit);
        }
      }
    }
    char32_t found = U'?';
    for (char32_t ch : alphabet) {
      if (glyph8x8(ch) == cell) {
        found = ch;
        break;
      }
    }
    out += found;
  }
  std::string utf8;
  for (char32_t ch : out) {
    if (ch < 0x80) {
      utf8 += static_cast<char>(ch);
    } else {
      utf8 += static_cast<char>(0xC0 | (ch >> 6));
      utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return utf8;
}

constexpr std::u32string_view kDigits = U" 0123456789.-";
constexpr std::u32string_view kLetters =
    U" АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяHNYjw()*,F";

TEST(FrameGeometry, MatchesTheLayoutOfBothAdapters) {
  struct Case {
    Adapter adapter;
    FrameGeometry expected;
  } cases[] = {
      {Adapter::Vga, {639, 479, 79, 440, 479, 359, 36, 80, 586, 59}},
      {Adapter::Ega, {639, 349, 79, 320, 479, 262, 26, 80, 586, 43}},
  };
  for (const Case& k : cases) {
    const FrameGeometry g = frameGeometry(Canvas(k.adapter));
    const FrameGeometry& e = k.expected;
    EXPECT_EQ(std::vector<int>({g.maxX, g.maxY, g.x0, g.y0, g.pw, g.ph, g.gridStepY, g.gridStepX,
                                g.xAxisEnd, g.yAxisTop}),
              std::vector<int>({e.maxX, e.maxY, e.x0, e.y0, e.pw, e.ph, e.gridStepY, e.gridStepX,
                                e.xAxisEnd, e.yAxisTop}));
  }
}

TEST(AxisFormats, FixedFiveDecimalsRoundHalfUpAndPadLeft) {
  struct Case {
    Real value;
    int width;
    std::string text;
  } cases[] = {
      {80, 9, " 80.00000"},
      {0, 9, "  0.00000"},
      {0, 8, " 0.00000"},
      {1.0L / 6, 8, " 0.16667"},
      {2.0L / 6, 8, " 0.33333"},
      {0.000005L, 9, "  0.00001"},  // half up
      {0.0000049L, 9, "  0.00000"},
      {-0.000005L, 9, " -0.00001"},   // half up on the magnitude
      {-0.0000001L, 9, " -0.00000"},  // a negative value keeps its sign
      {-0.0L, 9, "  0.00000"},        // a zero has none
      {-1.5L, 8, "-1.50000"},
      {-123.456789L, 9, "-123.45679"},  // wider than the field
      {123456.0L, 8, "123456.00000"},
  };
  for (const Case& k : cases) EXPECT_EQ(formatFixed5(k.value, k.width), k.text) << k.text;
  EXPECT_EQ(formatInteger(0, 4), "   0");
  EXPECT_EQ(formatInteger(238, 4), " 238");
  EXPECT_EQ(formatInteger(12345, 4), "12345");
}

class FrequencyFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    drawFrequencyFrame(canvas_, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн");
  }
  Canvas canvas_{Adapter::Vga};
  FrameGeometry g_ = frameGeometry(canvas_);
};

TEST_F(FrequencyFrame, YGridIsDashedGreyAndLabelledFromMaxyDownToZero) {
  const char* labels[] = {" 80.00000", " 72.00000", " 64.00000", " 56.00000",
                          " 48.00000", " 40.00000", " 32.00000", " 24.00000",
                          " 16.00000", "  8.00000", "  0.00000"};
  for (int i = 0; i <= 10; ++i) {
    const int y = 440 - 36 * i;
    // Text left-aligned at x 0, vertically centred on the line.
    EXPECT_EQ(readText(canvas_, 0, y - 4, 9, kLightGrey, kDigits), labels[i]) << i;
    // From x0 − 5 rightwards, five on, three off.
    for (int x = 74; x <= 79 + 479; ++x) {
      const bool on = (x - 74) % 8 < 5;
      const std::uint8_t p = canvas_.at(x, y);
      if (i == 0 && x >= 79) continue;                      // the x axis lies on the bottom line
      if (x == 79 && y >= 59) continue;                     // the y axis crosses every line
      if (i > 0 && (x - 79) % 80 == 0 && x > 79) continue;  // vertical grid
      ASSERT_EQ(p, on ? kLightGrey : kBlue) << "line " << i << " x " << x;
    }
    EXPECT_EQ(canvas_.at(73, y), kBlue);
    // The grid ends at x0 + PW; the rightmost vertical rule (x0 + 6·80) lies
    // one column further.
    if (i > 0) {
      EXPECT_EQ(canvas_.at(79 + 481, y), kBlue);
    }
  }
}

TEST_F(FrequencyFrame, XGridHasSevenCentredLabelsBelowTheAxis) {
  const char* labels[] = {" 0.00000", " 0.16667", " 0.33333", " 0.50000",
                          " 0.66667", " 0.83333", " 1.00000"};
  for (int i = 0; i <= 6; ++i) {
    const int x = 79 + 80 * i;
    // Eight characters centred on x, top at maxY − 24.
    EXPECT_EQ(readText(canvas_, x - 32, 479 - 24, 8, kLightGrey, kDigits), labels[i]) << i;
    // Dashed from three pixels below the axis up to the top of the plot area.
    EXPECT_EQ(canvas_.at(x, 443), kLightGrey);
    EXPECT_EQ(canvas_.at(x, 444), kBlue);
    if (i > 0) {
      EXPECT_EQ(canvas_.at(x, 443 - 5), kBlue);       // first gap
      EXPECT_EQ(canvas_.at(x, 81), kLightGrey) << i;  // (443 − 81) mod 8 = 2: a dash
      EXPECT_EQ(canvas_.at(x, 80), kBlue) << i;       // top of the plot area is y 81
    }
  }
  // Columns between grid lines carry no vertical rule.
  EXPECT_EQ(canvas_.at(79 + 40, 300), kBlue);
}

TEST_F(FrequencyFrame, AxesArrowheadsTitleAndCaptionsAreYellow) {
  for (int x = 79; x <= 586; ++x) ASSERT_EQ(canvas_.at(x, 440), kYellow) << x;
  EXPECT_EQ(canvas_.at(587, 440), kBlue);
  for (int y = 59; y <= 440; ++y) ASSERT_EQ(canvas_.at(79, y), kYellow) << y;
  EXPECT_EQ(canvas_.at(79, 58), kBlue);
  // Arrowheads: maxX div 200 = 3, maxY div 100 = 4, maxX div 100 = 6.
  for (auto [x, y] : {std::pair{76, 63}, {82, 63}, {580, 436}, {580, 444}}) {
    EXPECT_EQ(canvas_.at(x, y), kYellow) << x << "," << y;
  }
  EXPECT_EQ(canvas_.at(75, 63), kBlue);
  EXPECT_EQ(canvas_.at(580, 435), kBlue);

  // The title is centred on the screen: (639 − 88) div 2 = 275, two text lines down.
  EXPECT_EQ(readText(canvas_, 275, 16, 11, kYellow, kLetters), "АЧХ ФИЛЬТРА");
  for (int y = 16; y < 24; ++y) {
    EXPECT_NE(canvas_.at(274, y), kYellow);
    EXPECT_NE(canvas_.at(275 + 88, y), kYellow);
  }
  EXPECT_EQ(readText(canvas_, 5, 32, 9, kYellow, kLetters), "H(jw), дБ");
  EXPECT_EQ(readText(canvas_, 639 - 48 - 5, 479 - 8 - 3, 6, kYellow, kLetters), "w * Fн");
}

TEST_F(FrequencyFrame, LeavesThickWhiteLinesClippedToThePlotArea) {
  EXPECT_EQ(canvas_.colour(), kWhite);
  EXPECT_EQ(canvas_.lineWidth(), 3);
  EXPECT_EQ(canvas_.lineStyle(), LineStyle::Solid);
  EXPECT_EQ(canvas_.viewportLeft(), 79);
  EXPECT_EQ(canvas_.viewportTop(), 440 - 359);
  EXPECT_EQ(canvas_.viewportRight(), 79 + 479);
  EXPECT_EQ(canvas_.viewportBottom(), 440);
  // A curve along row −1 (above 0 dB) stays invisible, row 0 shows.
  canvas_.moveTo(0, -2);
  canvas_.lineTo(479, -2);
  EXPECT_EQ(canvas_.at(200, 80), kBlue);
  canvas_.moveTo(0, 0);
  canvas_.lineTo(479, 0);
  EXPECT_EQ(canvas_.at(200, 81), kWhite);
  EXPECT_EQ(canvas_.at(200, 82), kWhite);
  EXPECT_EQ(canvas_.at(200, 80), kBlue);

  finishPlot(canvas_);
  EXPECT_EQ(canvas_.viewportLeft(), 0);
  EXPECT_EQ(canvas_.viewportBottom(), 479);
  canvas_.putPixel(0, 0, kRed);
  EXPECT_EQ(canvas_.at(0, 0), kRed);
}

TEST(FrequencyFrameRepeat, ASecondPageStartsFromAClearScreen) {
  // The magnitude plot draws one page after another on the same screen.
  Canvas c(Adapter::Vga);
  drawFrequencyFrame(c, 0, 1, 80, "A", "B", "C");
  c.moveTo(0, 100);
  c.lineTo(479, 100);
  finishPlot(c);
  drawFrequencyFrame(c, 0, 1, 80, "A", "B", "C");
  Canvas fresh(Adapter::Vga);
  drawFrequencyFrame(fresh, 0, 1, 80, "A", "B", "C");
  EXPECT_EQ(c.pixels(), fresh.pixels());
}

TEST(TimeFrame, VgaSampleAxisLabelsEverySeventeenthSample) {
  Canvas c(Adapter::Vga);
  drawTimeFrame(c, -0.5L, 1.5L, 239, "ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА");
  std::set<int> ruled;
  for (int x = 80; x <= 639; ++x) {
    if (c.at(x, 443) == kLightGrey) ruled.insert(x);
  }
  std::set<int> expected;
  for (int i = 0; i <= 239; i += 17) {
    const int x = 79 + 2 * i;
    if (i > 0) expected.insert(x);
    // I4 label centred on x − 6: its left edge is x − 6 − 16.
    EXPECT_EQ(readText(c, x - 22, 479 - 24, 4, kLightGrey, kDigits), formatInteger(i, 4)) << i;
  }
  EXPECT_EQ(ruled, expected);
  EXPECT_EQ(c.at(79, 443), kLightGrey);
  // Y labels from ymin at the bottom to ymax at the top.
  EXPECT_EQ(readText(c, 0, 440 - 4, 9, kLightGrey, kDigits), " -0.50000");
  EXPECT_EQ(readText(c, 0, 440 - 36 * 5 - 4, 9, kLightGrey, kDigits), "  0.50000");
  EXPECT_EQ(readText(c, 0, 440 - 360 - 4, 9, kLightGrey, kDigits), "  1.50000");
  // Fixed captions; the 33-character title centred: (639 − 264) div 2 = 187.
  EXPECT_EQ(readText(c, 5, 32, 4, kYellow, kLetters), "Y(N)");
  EXPECT_EQ(readText(c, 639 - 120 - 5, 468, 15, kYellow, kLetters), "Номер отсчета N");
  EXPECT_EQ(readText(c, 187, 16, 33, kYellow, kLetters), "ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА");
  EXPECT_EQ(c.viewportTop(), 81);
  EXPECT_EQ(c.lineWidth(), 3);
}

TEST(TimeFrame, FewSamplesAreAllLabelledAndNoneIsLost) {
  // N = 4: 120 pixels per sample, every label fits.
  Canvas c(Adapter::Ega);
  drawTimeFrame(c, 0, 1, 4, "T");
  for (int i = 0; i <= 4; ++i) {
    const int x = 79 + 120 * i;
    EXPECT_EQ(readText(c, x - 22, 349 - 24, 4, kLightGrey, kDigits), formatInteger(i, 4)) << i;
  }
  // A single sample (N = 0) still draws a frame without dividing by zero.
  Canvas one(Adapter::Ega);
  drawTimeFrame(one, 0, 1, 0, "T");
  EXPECT_EQ(readText(one, 79 - 22, 349 - 24, 4, kLightGrey, kDigits), "   0");
}

}  // namespace
}  // namespace iir::gfx
