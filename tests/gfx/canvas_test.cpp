#include "gfx/canvas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "gfx/font8x8.hpp"

namespace iir::gfx {
namespace {

// One row of the screen as text: '.' for colour 0, '#' for anything else.
std::string rowPicture(const Canvas& c, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x <= x1; ++x) s += c.at(x, y) != 0 ? '#' : '.';
  return s;
}

std::string columnPicture(const Canvas& c, int x, int y0, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) s += c.at(x, y) != 0 ? '#' : '.';
  return s;
}

TEST(Canvas, AdaptersHaveTheirResolutions) {
  const Canvas vga(Adapter::Vga);
  const Canvas ega(Adapter::Ega);
  EXPECT_EQ(vga.maxX(), 639);
  EXPECT_EQ(vga.maxY(), 479);
  EXPECT_EQ(ega.maxX(), 639);
  EXPECT_EQ(ega.maxY(), 349);
  EXPECT_EQ(vga.pixels().size(), 640u * 480u);
}

TEST(Canvas, SolidLinesIncludeBothEndsInAnyDirection) {
  Canvas c(20, 20);
  c.line(15, 3, 2, 3);  // right to left
  EXPECT_EQ(rowPicture(c, 3, 0, 19), "..##############....");
  c.line(5, 18, 5, 10);  // upwards
  EXPECT_EQ(columnPicture(c, 5, 9, 19), ".#########.");
  c.line(0, 0, 4, 4);  // diagonal
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(c.at(i, i), kWhite) << i;
  EXPECT_EQ(c.at(1, 0), 0);
}

TEST(Canvas, DashesAreFiveOnThreeOffFromTheFirstEndPoint) {
  Canvas c(40, 4);
  c.setLineStyle(LineStyle::Dashed, 1);
  c.line(0, 1, 39, 1);
  EXPECT_EQ(rowPicture(c, 1, 0, 39), "#####...#####...#####...#####...#####...");
  // Drawn from the other end, the pattern starts there.
  c.line(39, 2, 20, 2);
  EXPECT_EQ(rowPicture(c, 2, 20, 39), "####...#####...#####");
  // The pattern follows the steps of a vertical line too.
  Canvas v(4, 12);
  v.setLineStyle(LineStyle::Dashed, 1);
  v.line(1, 11, 1, 0);
  EXPECT_EQ(columnPicture(v, 1, 0, 11), "####...#####");
}

TEST(Canvas, WildCoordinatesDrawTheVisiblePartWithItsDashPhase) {
  // A line across ±10⁶ must not step through two million points, yet show
  // what the full line shows: same pixels, same dash phase (10⁶ and 1008 are
  // both multiples of the 16-step pattern).
  Canvas wild(40, 10);
  Canvas near(40, 10);
  for (Canvas* c : {&wild, &near}) c->setLineStyle(LineStyle::Dashed, 1);
  wild.line(-1000000, 5, 1000000, 5);
  near.line(-1008, 5, 1008, 5);
  EXPECT_EQ(rowPicture(wild, 5, 0, 39), rowPicture(near, 5, 0, 39));
  EXPECT_NE(rowPicture(wild, 5, 0, 39).find('#'), std::string::npos);
  // Entirely off the screen: nothing, and at once.
  Canvas off(40, 10);
  off.line(-2000000000, -2000000000, 2000000000, -2000000000);
  off.line(2000000000, 2000000000, -2000000000, 2000000000);
  for (std::uint8_t p : off.pixels()) ASSERT_EQ(p, 0);
  // A steep wild line through the screen still crosses it.
  Canvas steep(40, 10);
  steep.line(20, -1000000, 20, 1000000);
  EXPECT_EQ(columnPicture(steep, 20, 0, 9), "##########");
}

TEST(Canvas, ThickLinesWidenAcrossTheirMajorDirection) {
  Canvas c(20, 20);
  c.setLineStyle(LineStyle::Solid, 3);
  c.line(2, 10, 12, 12);  // mostly horizontal: rows above and below
  EXPECT_EQ(columnPicture(c, 2, 8, 12), ".###.");
  EXPECT_EQ(columnPicture(c, 12, 9, 14), "..###.");
  EXPECT_EQ(c.at(13, 12), 0);
  Canvas v(20, 20);
  v.setLineStyle(LineStyle::Solid, 3);
  v.line(10, 2, 12, 15);  // mostly vertical: columns left and right
  EXPECT_EQ(rowPicture(v, 2, 8, 12), ".###.");
  v.setLineStyle(LineStyle::Solid, 2);  // unsupported widths are thin
  EXPECT_EQ(v.lineWidth(), 1);
}

TEST(Canvas, ViewportShiftsAndClipsEveryOperation) {
  Canvas c(30, 30);
  c.setViewport(10, 10, 19, 19, true);
  c.setColour(kYellow);
  c.line(-5, 0, 40, 0);
  EXPECT_EQ(c.at(9, 10), 0);
  EXPECT_EQ(c.at(10, 10), kYellow);
  EXPECT_EQ(c.at(19, 10), kYellow);
  EXPECT_EQ(c.at(20, 10), 0);
  // Rows −1 and h+1 of the window are invisible (the plots park curves there).
  c.line(0, -1, 9, -1);
  c.line(0, 10, 9, 10);
  EXPECT_EQ(c.at(12, 9), 0);
  EXPECT_EQ(c.at(12, 20), 0);
  c.setFillColour(kRed);
  c.bar(-100, 5, 100, 6);
  EXPECT_EQ(rowPicture(c, 15, 0, 29), "..........##########..........");
  EXPECT_EQ(c.getPixel(0, 5), kRed);
  EXPECT_EQ(c.getPixel(-10, -10), 0);  // screen (0, 0)
  EXPECT_EQ(c.getPixel(100, 100), 0);  // off the screen

  // Without clipping only the screen bounds drawing.
  c.setViewport(10, 10, 19, 19, false);
  c.putPixel(-10, -10, kGreen);
  c.putPixel(25, 0, kGreen);
  c.putPixel(100, 0, kGreen);
  EXPECT_EQ(c.at(0, 0), kGreen);
  EXPECT_EQ(c.at(35 - 10, 10), 0);
  EXPECT_EQ(c.at(29, 10), 0);
  EXPECT_EQ(c.at(10 + 25 - 10, 10), 0);
}

TEST(Canvas, PenMovesWithLineToAndResetsWithTheViewport) {
  Canvas c(20, 20);
  c.setViewport(5, 5, 15, 15, true);
  c.moveTo(0, 0);
  c.lineTo(4, 0);
  c.lineTo(4, 3);
  EXPECT_EQ(c.penX(), 4);
  EXPECT_EQ(c.penY(), 3);
  EXPECT_EQ(rowPicture(c, 5, 4, 10), ".#####.");
  EXPECT_EQ(columnPicture(c, 9, 5, 9), "####.");
  c.setViewport(0, 0, 19, 19, true);
  EXPECT_EQ(c.penX(), 0);
  EXPECT_EQ(c.penY(), 0);
}

TEST(Canvas, TextUsesTheFontAndTheAlignment) {
  EXPECT_EQ(Canvas::textWidth("Номер отсчета N"), 15 * 8);
  EXPECT_EQ(Canvas::textWidth(""), 0);
  EXPECT_EQ(Canvas::textHeight("Y"), 8);

  // Each alignment puts the same glyph cell at a known place.
  struct Case {
    HorizAlign h;
    VertAlign v;
    int left;
    int top;
  } cases[] = {
      {HorizAlign::Left, VertAlign::Top, 20, 10},
      {HorizAlign::Centre, VertAlign::Top, 20 - 8, 10},
      {HorizAlign::Left, VertAlign::Centre, 20, 10 - 4},
      {HorizAlign::Centre, VertAlign::Centre, 20 - 8, 10 - 4},
  };
  for (const Case& k : cases) {
    Canvas c(40, 30);
    c.setColour(kLightGrey);
    c.setTextAlign(k.h, k.v);
    c.outTextXY(20, 10, "Ж7");
    for (int ch = 0; ch < 2; ++ch) {
      const Glyph& g = glyph8x8(ch == 0 ? U'Ж' : U'7');
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          const bool lit = (g[row] >> (7 - bit)) & 1;
          ASSERT_EQ(c.at(k.left + 8 * ch + bit, k.top + row), lit ? kLightGrey : 0)
              << "case left " << k.left << " top " << k.top;
        }
      }
    }
    // Nothing outside the two cells.
    int lit = 0;
    for (std::uint8_t p : c.pixels()) lit += p != 0;
    int expected = 0;
    for (char32_t ch : {U'Ж', U'7'}) {
      for (std::uint8_t row : glyph8x8(ch)) expected += __builtin_popcount(row);
    }
    EXPECT_EQ(lit, expected);
  }
}

TEST(Canvas, TextKeepsTheBackgroundBetweenStrokes) {
  Canvas c(16, 8);
  c.setFillColour(kBlue);
  c.bar(0, 0, 15, 7);
  c.setColour(kYellow);
  c.outTextXY(0, 0, "-");
  int blue = 0;
  for (std::uint8_t p : c.pixels()) blue += p == kBlue;
  EXPECT_GT(blue, 64);  // the second cell and the cleared bits of '-'
}

}  // namespace
}  // namespace iir::gfx
