#include "gfx/text_page.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/utf8.hpp"
#include "gfx/font8x8.hpp"
#include "gfx/palette.hpp"

namespace iir::gfx {

namespace {

constexpr char32_t kBrailleBlank = U'\u2800';
constexpr char32_t kHorizontal = U'─';
constexpr char32_t kVertical = U'│';
constexpr char32_t kCorner = U'└';
constexpr char32_t kTickLeft = U'┤';  // a grid row meets the y axis
constexpr char32_t kTickDown = U'┬';  // a grid column meets the x axis
constexpr char32_t kArrowUp = U'▲';
constexpr char32_t kArrowRight = U'►';

// Braille dot bits by position in the cell: column 0 holds dots 1, 2, 3, 7
// from the top, column 1 dots 4, 5, 6, 8.
constexpr std::array<std::array<std::uint8_t, 4>, 2> kDotBit = {{
    {0x01, 0x02, 0x04, 0x40},
    {0x08, 0x10, 0x20, 0x80},
}};

// Grid dots every fourth dot along a grid line: one dot per two cells on a
// row, one per cell down a column, too sparse to read as a curve.
constexpr int kGridDotSpacing = 4;

// Pixel → cell mappings of one page.
//
// Inside the plot area one linear scale per direction serves the labels,
// ticks, grid and curve alike, so a value always lands on the row (column)
// of the label that names it. The scale runs in cell units: the top grid
// line is the centre of the top row, the x axis the centre of the axis row;
// a position belongs to the nearest row, and its Braille dot is the quarter
// of that row it falls in (halves across a column). The axes' own row and
// column are part of the area: the curve is drawn over them where it
// reaches them, as the pixel page draws it over its yellow axes.
//
// The frame and the curve measure the same values in slightly different
// pixels: ten grid steps span 360 rows where the curve's full height is
// PH = 359, six frequency steps 480 columns where its width is PW = 479.
// Each is taken on its own span, so both give a value the same place.
class Mapping {
 public:
  Mapping(const FrameDescription& f, const TextPageLayout& l, int cols)
      : g_(f.geometry),
        l_(l),
        cols_(cols),
        ySpan_(std::max(1, 10 * g_.gridStepY)),
        xSpan_(std::max(1, f.xScaleSpan > 0 ? f.xScaleSpan : g_.pw)),
        top_(g_.y0 - ySpan_) {}

  // Proportional column of a pixel column, for the texts outside the area.
  int col(int x) const {
    return std::clamp(static_cast<int>(static_cast<long>(x) * cols_ / (g_.maxX + 1)), 0, cols_ - 1);
  }

  // The scales in cell units: u down the rows, v across the columns, of a
  // pixel of the frame and of a point of the curve.
  double u(double y) const { return l_.topRow + (y - top_) * height() / ySpan_; }
  double v(double x) const { return l_.axisCol + (x - g_.x0) * width() / xSpan_; }
  double curveU(double y) const { return l_.topRow + y * height() / std::max(1, g_.ph); }
  double curveV(double x) const { return l_.axisCol + x * width() / std::max(1, g_.pw); }

  // The row of a pixel row: on the area's scale from the top grid line down
  // to the x axis, proportional in the bands above and below it.
  int row(int y) const {
    if (y < top_) {
      if (l_.topRow == 0 || top_ <= 0) return 0;
      return std::clamp(y * l_.topRow / top_, 0, l_.topRow - 1);
    }
    if (y <= g_.y0) return nearest(u(y));
    const int below = l_.pageRows - 1 - l_.axisRow;
    if (below <= 0) return l_.pageRows - 1;
    const int span = std::max(1, g_.maxY - g_.y0);
    return std::min(l_.pageRows - 1, l_.axisRow + 1 + (y - g_.y0 - 1) * below / span);
  }
  // The column of a pixel column within the area's width.
  int areaCol(double x) const { return nearest(v(x)); }

  // The dot of a scale position, counted from the top-left dot of the area
  // (its top row, the y axis's column); beyond the area they clamp to its
  // edge dots.
  int dotY(double u) const {
    return std::clamp(static_cast<int>(std::floor((u - l_.topRow + 0.5) * 4)), 0,
                      std::max(l_.dotsHigh - 1, 0));
  }
  int dotX(double v) const {
    return std::clamp(static_cast<int>(std::floor((v - l_.axisCol + 0.5) * 2)), 0,
                      std::max(l_.dotsWide - 1, 0));
  }

 private:
  static int nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }
  double height() const { return l_.axisRow - l_.topRow; }
  double width() const { return l_.rightCol - l_.axisCol; }

  const FrameGeometry& g_;
  const TextPageLayout& l_;
  int cols_;
  int ySpan_;
  int xSpan_;
  int top_;
};

// The dots of the plot area: which are set, and whether by the curve.
class DotGrid {
 public:
  DotGrid(int wide, int high)
      : wide_(std::max(wide, 0)),
        high_(std::max(high, 0)),
        curve_(static_cast<std::size_t>(wide_) * high_),
        grid_(curve_.size()) {}

  void setCurve(int x, int y) { set(curve_, x, y); }
  void setGrid(int x, int y) { set(grid_, x, y); }

  // Every dot of the straight path between two dots (Bresenham), so the
  // samples join up and none is lost.
  void curveLine(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      setCurve(x1, y1);
      if (x1 == x2 && y1 == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }

  // The Braille pattern of cell (cx, cy) from one layer.
  std::uint8_t pattern(int cx, int cy, bool curve) const {
    const std::vector<bool>& layer = curve ? curve_ : grid_;
    std::uint8_t bits = 0;
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 4; ++j) {
        const int x = 2 * cx + i;
        const int y = 4 * cy + j;
        if (x < wide_ && y < high_ && layer[static_cast<std::size_t>(y) * wide_ + x])
          bits |= kDotBit[i][j];
      }
    }
    return bits;
  }

 private:
  void set(std::vector<bool>& layer, int x, int y) {
    if (x >= 0 && x < wide_ && y >= 0 && y < high_)
      layer[static_cast<std::size_t>(y) * wide_ + x] = true;
  }

  int wide_;
  int high_;
  std::vector<bool> curve_;
  std::vector<bool> grid_;
};

}  // namespace

TextPage::TextPage(int cols, int rows)
    : cols_(std::max(cols, 0)),
      rows_(std::max(rows, 0)),
      cells_(static_cast<std::size_t>(cols_) * rows_) {}

TextCell TextPage::at(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return {};
  return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void TextPage::set(int col, int row, TextCell cell) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  cells_[static_cast<std::size_t>(row) * cols_ + col] = cell;
}

std::string TextPage::rowText(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) appendUtf8(out, at(c, row).ch);
  return out;
}

TextPageLayout textPageLayout(const FrameGeometry& g, int cols, int rows, const TextWidths& w) {
  TextPageLayout l{};
  cols = std::max(cols, 1);
  // The hint needs a row of its own below the page; a terminal of one or
  // two rows has only the page.
  l.pageRows = rows > 2 ? rows - 1 : std::max(rows, 1);
  // Two rows below the x axis (labels, caption). Above the area the title
  // and the y caption share the top row, the y axis's arrowhead beside the
  // caption; a caption wider than the labels takes a row of its own.
  l.axisRow = std::max(l.pageRows - 3, 0);
  // The y axis right of the labels, or at its scaled column without them.
  const int scaledAxis = static_cast<int>(static_cast<long>(g.x0) * cols / (g.maxX + 1));
  l.axisCol = std::clamp(w.yLabels > 0 ? w.yLabels : scaledAxis, 0, std::max(cols - 3, 0));
  l.topRow = std::clamp(w.yCaption <= l.axisCol ? 1 : 2, 0, std::max(l.axisRow - 1, 0));
  // The area reaches right as far as the last x label, centred on its right
  // edge, and the x axis's arrowhead beyond it leave room for.
  l.rightCol =
      std::clamp(cols - 1 - (w.xLabels + 1) / 2 - 2, std::min(l.axisCol + 1, cols - 1), cols - 1);
  // Ten grid steps down, six across: an even number of rows and a number of
  // columns that is not an odd multiple of three keep every grid line off
  // the border between two cells, where the pixel the curve rounds its value
  // to could fall on the other side of it.
  if ((l.axisRow - l.topRow) % 2 == 1 && l.axisRow - l.topRow > 2) ++l.topRow;
  if ((l.rightCol - l.axisCol) % 6 == 3) --l.rightCol;
  l.dotsWide = 2 * (l.rightCol - l.axisCol + 1);
  l.dotsHigh = 4 * (l.axisRow - l.topRow + 1);
  return l;
}

TextWidths textWidths(const FrameDescription& frame) {
  TextWidths w{0, 0, 0};
  for (const FrameText& t : frame.texts) {
    const int len = static_cast<int>(decodeUtf8(t.text).size());
    if (t.role == FrameTextRole::YLabel) w.yLabels = std::max(w.yLabels, len);
    if (t.role == FrameTextRole::XLabel) w.xLabels = std::max(w.xLabels, len);
    if (t.role == FrameTextRole::YCaption) w.yCaption = std::max(w.yCaption, len);
  }
  return w;
}

TextPageLayout textPageLayout(const FrameDescription& frame, int cols, int rows) {
  return textPageLayout(frame.geometry, cols, rows, textWidths(frame));
}

std::u32string pageHint(int pageNumber, int pageCount) {
  std::u32string out = U"Страница ";
  for (char c : std::to_string(pageNumber)) out += static_cast<char32_t>(c);
  out += U" из ";
  for (char c : std::to_string(std::max(pageCount, 1))) out += static_cast<char32_t>(c);
  out += U" · нажмите любую клавишу";
  return out;
}

namespace {

// The cell rows of the horizontal grid lines and the cell columns of the
// vertical ones, where the axes get their ticks.
struct GridLines {
  std::vector<int> rows;
  std::vector<int> cols;
};

// The plot area, axes included: grid dots along the grid lines, then the
// curve as a connected path through its points, all on the one scale.
GridLines plotDots(const PlotPage& page, const Mapping& map, const TextPageLayout& l,
                   DotGrid& dots) {
  const FrameDescription& frame = page.frame;
  GridLines grid;
  for (const FrameLine& line : frame.lines) {
    if (line.role == FrameLineRole::GridY) {
      grid.rows.push_back(map.row(line.y1));
      const int dy = map.dotY(map.u(line.y1));
      for (int dx = kGridDotSpacing - 1; dx < l.dotsWide; dx += kGridDotSpacing)
        dots.setGrid(dx, dy);
    } else if (line.role == FrameLineRole::GridX) {
      grid.cols.push_back(map.areaCol(line.x1));
      const int dx = map.dotX(map.v(line.x1));
      for (int dy = 0; dy < l.dotsHigh; dy += kGridDotSpacing) dots.setGrid(dx, dy);
    }
  }
  int lastX = 0;
  int lastY = 0;
  for (std::size_t k = 0; k < page.curve.size(); ++k) {
    const int x = map.dotX(map.curveV(page.curve[k].first));
    const int y = map.dotY(map.curveU(page.curve[k].second));
    if (k == 0) {
      dots.setCurve(x, y);
    } else {
      dots.curveLine(lastX, lastY, x, y);
    }
    lastX = x;
    lastY = y;
  }
  return grid;
}

// The area's cells (curve, axes with their ticks, grid) and the axes' run
// out to their arrowheads, in the colour the frame gives the axes.
void drawArea(TextPage& out, const FrameDescription& frame, const Mapping& map,
              const TextPageLayout& l, const DotGrid& dots, const GridLines& grid) {
  const FrameGeometry& g = frame.geometry;
  const std::uint8_t bg = frame.background;
  std::uint8_t axisColour = kYellow;
  int xAxisEnd = g.xAxisEnd;
  int yAxisTop = g.yAxisTop;
  for (const FrameLine& line : frame.lines) {
    if (line.role != FrameLineRole::Axis) continue;
    axisColour = line.colour;
    if (line.y1 == line.y2) xAxisEnd = std::max(line.x1, line.x2);
    if (line.x1 == line.x2) yAxisTop = std::min(line.y1, line.y2);
  }
  // The arrowheads on the cells of the axes' ends, at least one cell beyond
  // the plot area.
  const int arrowCol = std::min(std::max(map.areaCol(xAxisEnd), l.rightCol + 1), out.cols() - 1);
  const int arrowRow = std::max(std::min(map.row(yAxisTop), l.topRow - 1), 0);
  auto listed = [](const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  };
  for (int cy = 0; cy <= l.axisRow - l.topRow; ++cy) {
    for (int cx = 0; cx <= l.rightCol - l.axisCol; ++cx) {
      const int c = l.axisCol + cx;
      const int r = l.topRow + cy;
      const std::uint8_t curve = dots.pattern(cx, cy, true);
      if (curve != 0) {
        out.set(c, r, {static_cast<char32_t>(kBrailleBlank + curve), frame.curveColour, bg});
      } else if (r == l.axisRow) {
        out.set(c, r,
                {c == l.axisCol         ? kCorner
                 : listed(grid.cols, c) ? kTickDown
                                        : kHorizontal,
                 axisColour, bg});
      } else if (c == l.axisCol) {
        out.set(c, r, {listed(grid.rows, r) ? kTickLeft : kVertical, axisColour, bg});
      } else {
        const std::uint8_t grid = dots.pattern(cx, cy, false);
        out.set(c, r, {static_cast<char32_t>(kBrailleBlank + grid), kLightGrey, bg, grid != 0});
      }
    }
  }
  for (int c = l.rightCol + 1; c < arrowCol; ++c)
    out.set(c, l.axisRow, {kHorizontal, axisColour, bg});
  for (int r = arrowRow + 1; r < l.topRow; ++r) out.set(l.axisCol, r, {kVertical, axisColour, bg});
  if (arrowCol > l.rightCol) out.set(arrowCol, l.axisRow, {kArrowRight, axisColour, bg});
  if (arrowRow < l.topRow) out.set(l.axisCol, arrowRow, {kArrowUp, axisColour, bg});
}

// The texts: a y label at the left edge of the row its value has on the
// area's scale, an x label centred on the column of its anchor, the
// others on the row of their middle pixel row from the column of their
// left edge. Labels first, so a title that lacks room wins. A label that
// would cover another is left out, as the pixel frame thins its sample
// axis; a title or caption that would cover another text moves a row down.
void placeTexts(TextPage& out, const FrameDescription& frame, const Mapping& map,
                const TextPageLayout& l) {
  const std::uint8_t bg = frame.background;
  std::vector<std::vector<bool>> taken(static_cast<std::size_t>(l.pageRows),
                                       std::vector<bool>(static_cast<std::size_t>(out.cols())));
  for (int pass = 0; pass < 2; ++pass) {
    for (const FrameText& t : frame.texts) {
      const bool label = t.role == FrameTextRole::YLabel || t.role == FrameTextRole::XLabel;
      if (label != (pass == 0)) continue;
      const std::u32string text = decodeUtf8(t.text);
      const int len = static_cast<int>(text.size());
      const int width = Canvas::textWidth(t.text);
      int left = 0;
      if (t.role == FrameTextRole::XLabel && t.horiz == HorizAlign::Centre) {
        left = map.areaCol(t.x) - len / 2;
      } else {
        left = map.col(t.horiz == HorizAlign::Left ? t.x : t.x - width / 2);
      }
      const int middle = t.vert == VertAlign::Top ? t.y + Canvas::textHeight(t.text) / 2 : t.y;
      const int col = std::clamp(left, 0, std::max(out.cols() - len, 0));
      int row = map.row(middle);
      auto covers = [&](int r) {
        for (int k = 0; k < len && col + k < out.cols(); ++k)
          if (taken[static_cast<std::size_t>(r)][static_cast<std::size_t>(col + k)]) return true;
        return false;
      };
      if (row < 0 || row >= l.pageRows) continue;
      if (label && covers(row)) continue;
      if (!label) {
        while (row + 1 < l.pageRows && covers(row) && (row + 1 < l.topRow || row > l.axisRow)) {
          ++row;
        }
      }
      for (int k = 0; k < len && col + k < out.cols(); ++k) {
        out.set(col + k, row, {text[static_cast<std::size_t>(k)], t.colour, bg});
        taken[static_cast<std::size_t>(row)][static_cast<std::size_t>(col + k)] = true;
      }
    }
  }
}

// The hint on the row below the page, where the terminal has one.
void putHint(TextPage& out, const PlotPage& page, const TextPageLayout& l) {
  if (l.pageRows < out.rows()) {
    const std::u32string hint = pageHint(page.pageNumber, page.pageCount);
    for (int k = 0; k < static_cast<int>(hint.size()) && k < out.cols(); ++k)
      out.set(k, l.pageRows, {hint[static_cast<std::size_t>(k)], kDefaultColour, kDefaultColour});
  }
}

}  // namespace

TextPage composeTextPage(const PlotPage& page, int cols, int rows) {
  const FrameDescription& frame = page.frame;
  TextPage out(cols, rows);
  if (out.cols() == 0 || out.rows() == 0) return out;
  const TextPageLayout l = textPageLayout(frame, out.cols(), out.rows());
  const Mapping map(frame, l, out.cols());
  const std::uint8_t bg = frame.background;

  for (int r = 0; r < l.pageRows; ++r) {
    for (int c = 0; c < out.cols(); ++c) out.set(c, r, {U' ', kLightGrey, bg});
  }

  DotGrid dots(l.dotsWide, l.dotsHigh);
  const GridLines grid = plotDots(page, map, l, dots);
  drawArea(out, frame, map, l, dots, grid);
  placeTexts(out, frame, map, l);
  putHint(out, page, l);
  return out;
}

namespace {

// Adapter colour index → ANSI colour number. The adapters count blue, green,
// red in the bits 0, 1, 2; ANSI counts red, green, blue. The bright half is
// 8..15 in both.
constexpr std::array<int, 16> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

std::string sgrColour(std::uint8_t colour, bool foreground, const TextColours& colours) {
  if (colour == kDefaultColour) return foreground ? "39" : "49";
  if (colours.direct) {
    const Rgb rgb = kPalette[colour & 15];
    return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.r) + ';' +
           std::to_string(rgb.g) + ';' + std::to_string(rgb.b);
  }
  if (colours.entries) {
    return std::string(foreground ? "38;5;" : "48;5;") +
           std::to_string((*colours.entries)[colour & 15]);
  }
  const int a = kAnsi[colour & 15];
  return std::to_string(a < 8 ? (foreground ? 30 : 40) + a : (foreground ? 90 : 100) + a - 8);
}

std::string encodeTextPage(const TextPage& page, const TextColours& colours) {
  std::string out;
  out.reserve(static_cast<std::size_t>(page.cols()) * page.rows() * 4 + 64);
  for (int r = 0; r < page.rows(); ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    int fg = -1;
    int bg = -1;
    bool dim = false;
    for (int c = 0; c < page.cols(); ++c) {
      const TextCell cell = page.at(c, r);
      // A blank's foreground and intensity are never seen.
      const bool blank = cell.ch == U' ' || cell.ch == kBrailleBlank;
      const bool newDim = blank ? dim : cell.dim;
      if (cell.bg != bg || newDim != dim || (!blank && cell.fg != fg)) {
        out += "\x1b[";
        if (newDim != dim || fg < 0) out += newDim ? "2;" : "22;";
        out += sgrColour(blank && fg >= 0 ? static_cast<std::uint8_t>(fg) : cell.fg, true, colours);
        out += ';';
        out += sgrColour(cell.bg, false, colours);
        out += 'm';
        if (!blank || fg < 0) fg = cell.fg;
        bg = cell.bg;
        dim = newDim;
      }
      appendUtf8(out, cell.ch);
    }
  }
  out += "\x1b[0m";
  return out;
}

}  // namespace iir::gfx
