// A plot page set in a character terminal: the frame's texts as real
// characters, the plot area as Braille cells.
//
// The page keeps the pixel frame's layout in cols × (rows − 1) cells; the
// last row, outside the page, tells which page this is and that a key is
// awaited. Texts keep their strings and colours. The plot area is a grid of
// Braille cells, each 2 dots wide and 4 high (U+2800 + a bit per dot), from
// the y axis's column to the right and from the top grid line down to the x
// axis's row, so an 80 × 25 terminal gives 130 × 84 dots. Labels, ticks,
// grid and curve take their rows and columns from one scale, so a value is
// drawn on the row of the label that names it. The axes are box-drawing
// lines with a tick where a grid line meets them; the grid is a sparse
// pattern of dim dots along the grid lines, and a cell that holds any part
// of the curve shows the curve alone, in bright white, over an axis too.
//
// Rows, top to bottom: the title, the y caption and the y axis's arrow
// above the plot area; the plot area from the top grid line down to the x
// axis; below it the x labels and the x caption on rows of their own, as
// the pixel frame has them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/plot_frame.hpp"

namespace iir::gfx {

// The terminal's own default colour, for cells outside the page.
inline constexpr std::uint8_t kDefaultColour = 0xFF;

struct TextCell {
  char32_t ch = U' ';
  std::uint8_t fg = kDefaultColour;  // palette index, or kDefaultColour
  std::uint8_t bg = kDefaultColour;
  bool dim = false;  // faint: the grid, so it cannot be taken for the curve
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

class TextPage {
 public:
  TextPage(int cols, int rows);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Out-of-range access reads a blank and writes nothing.
  TextCell at(int col, int row) const;
  void set(int col, int row, TextCell cell);
  // The characters of a row as UTF-8.
  std::string rowText(int row) const;

 private:
  int cols_;
  int rows_;
  std::vector<TextCell> cells_;
};

// Where the plot area lies on a text page of cols × rows cells. The area
// takes in the axes' row and column: the curve may run along them.
struct TextPageLayout {
  int pageRows;  // rows of the page proper; the hint takes the row below
  int axisCol;   // the y axis, the area's left column
  int rightCol;  // last column of the plot area
  int topRow;    // row of the top grid line
  int axisRow;   // the x axis, the area's bottom row
  int dotsWide;  // Braille dots across the area, axis column included
  int dotsHigh;  // Braille dots down the area, axis row included
};
// Characters of the widest texts the layout makes room for: the y labels
// left of the y axis, the y caption left of the axis's arrowhead, half an x
// label right of the area.
struct TextWidths {
  int yLabels = 0;
  int yCaption = 0;
  int xLabels = 8;
};
TextPageLayout textPageLayout(const FrameGeometry& g, int cols, int rows, const TextWidths& widths);
TextWidths textWidths(const FrameDescription& frame);
TextPageLayout textPageLayout(const FrameDescription& frame, int cols, int rows);

// "Страница 2 из 5 · нажмите любую клавишу"; a plot of one page is page 1
// of 1.
std::u32string pageHint(int pageNumber, int pageCount);

TextPage composeTextPage(const PlotPage& page, int cols, int rows);

// How the page's colours reach the terminal, best first: their exact values
// in 24-bit colour (direct); one entry of a 256-colour palette for each of
// the 16 (entries: the VGA value where the terminal's palette was set to it,
// else the nearest fixed colour); the terminal's 16 ANSI colours, whatever
// shades it gives them.
struct TextColours {
  bool direct = false;
  std::optional<std::array<int, 16>> entries;
};

// The SGR parameters that set `colour` (a palette index, or kDefaultColour)
// as foreground or background: "93", "48;5;19", "38;2;255;255;85" …
std::string sgrColour(std::uint8_t colour, bool foreground, const TextColours& colours);

// The escapes that draw the page from the top-left corner of the screen; dim
// cells faint, as terminals whose light grey is nearly white would otherwise
// show the grid as bright as the curve.
std::string encodeTextPage(const TextPage& page, const TextColours& colours);
inline std::string encodeTextPage(const TextPage& page, bool trueColour) {
  return encodeTextPage(page, TextColours{trueColour, std::nullopt});
}

}  // namespace iir::gfx
