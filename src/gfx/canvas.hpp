// A 16-colour indexed raster standing in for the EGA/VGA graphics screen.
//
// The canvas keeps a small amount of drawing state, the way a graphics
// adapter library does, because the plots are written as a sequence of
// "set colour, set style, draw" steps:
//
//   - a drawing colour (lines, text, pixels) and a fill colour (bars);
//   - a line style (solid or dashed) and a line width (1 or 3 pixels);
//   - a text alignment (horizontal left/centre, vertical top/centre);
//   - a drawing window (viewport): every coordinate given to a drawing
//     operation is relative to its top-left corner, and with clipping on
//     nothing is drawn outside it (the screen itself always clips);
//   - a pen position, relative to the drawing window, used by lineTo.
//
// Coordinates are pixels, x to the right, y downwards; rectangles and lines
// include both end points. Pure: no I/O.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace iir::gfx {

// The two adapters the plots were laid out for; both are 640 pixels wide.
enum class Adapter { Vga, Ega };  // 640×480 and 640×350

// Standard palette indices of the 16-colour adapters.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

enum class LineStyle { Solid, Dashed };
enum class HorizAlign { Left, Centre };
enum class VertAlign { Top, Centre };

// Dashed lines repeat this 16-step on/off pattern, starting afresh at the first
// end point of every line: dashes of five pixels with gaps of three. The most
// significant bit is the first pixel.
inline constexpr std::uint16_t kDashPattern = 0xF8F8;

class Canvas {
 public:
  explicit Canvas(Adapter adapter = Adapter::Vga);
  Canvas(int width, int height);  // any size, for tests and previews

  int width() const { return width_; }
  int height() const { return height_; }
  int maxX() const { return width_ - 1; }   // largest x of the screen
  int maxY() const { return height_ - 1; }  // largest y of the screen

  // Every pixel to 0, and the state back to its start: colour 15, fill colour
  // 15, solid 1-pixel lines, text left/top, the whole screen as the drawing
  // window with clipping, pen at (0, 0).
  void reset();

  void setColour(std::uint8_t colour) { colour_ = colour & 15; }
  std::uint8_t colour() const { return colour_; }
  void setFillColour(std::uint8_t colour) { fill_ = colour & 15; }
  std::uint8_t fillColour() const { return fill_; }

  // width is 1 or 3 pixels; any other value is taken as 1.
  void setLineStyle(LineStyle style, int width);
  LineStyle lineStyle() const { return style_; }
  int lineWidth() const { return lineWidth_; }

  void setTextAlign(HorizAlign horiz, VertAlign vert);

  // The drawing window in screen coordinates (inclusive). Sets the pen to the
  // window's (0, 0). The window is limited to the screen.
  void setViewport(int left, int top, int right, int bottom, bool clip);
  int viewportLeft() const { return vpLeft_; }
  int viewportTop() const { return vpTop_; }
  int viewportRight() const { return vpRight_; }
  int viewportBottom() const { return vpBottom_; }

  // Filled rectangle in the fill colour, corners in any order. Never outlined.
  void bar(int x1, int y1, int x2, int y2);

  // Lines in the drawing colour, style and width. A 3-pixel line widens across
  // its major direction: mostly horizontal lines get the rows above and below,
  // mostly vertical ones the columns left and right. line() leaves the pen
  // where it was; lineTo() draws from the pen and moves it to the end.
  void line(int x1, int y1, int x2, int y2);
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  int penX() const { return penX_; }
  int penY() const { return penY_; }

  // Text in the 8×8 font, drawn in the drawing colour over what is there (the
  // cleared bits of a glyph leave the background). The alignment puts the
  // point (x, y) at the left edge or the middle of the string horizontally,
  // at its top row or its middle vertically. text is UTF-8.
  void outTextXY(int x, int y, std::string_view text);
  // Width and height of a text in pixels: 8 per character, 8 high.
  static int textWidth(std::string_view text);
  static int textHeight(std::string_view text);

  // Pixel access relative to the drawing window. getPixel outside the screen
  // returns 0; putPixel obeys the clipping like every drawing operation.
  void putPixel(int x, int y, std::uint8_t colour);
  std::uint8_t getPixel(int x, int y) const;

  // The raw screen, row by row, one palette index per pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::uint8_t at(int x, int y) const { return pixels_[y * width_ + x]; }

 private:
  // The points of a line (viewport coordinates), the dash pattern starting at
  // step `phase`.
  void bresenham(int x1, int y1, int x2, int y2, unsigned phase);
  // Plots one point of a line (viewport coordinates) with its width.
  void plotWide(int x, int y, bool mostlyHorizontal);
  // Sets one screen pixel if it passes the clipping.
  void plotScreen(int sx, int sy, std::uint8_t colour);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint8_t colour_ = kWhite;
  std::uint8_t fill_ = kWhite;
  LineStyle style_ = LineStyle::Solid;
  int lineWidth_ = 1;
  HorizAlign horiz_ = HorizAlign::Left;
  VertAlign vert_ = VertAlign::Top;
  int vpLeft_ = 0;
  int vpTop_ = 0;
  int vpRight_ = 0;
  int vpBottom_ = 0;
  bool clip_ = true;
  int penX_ = 0;
  int penY_ = 0;
};

}  // namespace iir::gfx
