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

// The pixel row of the top grid line: ten grid steps above the x axis, which
// may lie a pixel above the plot area's own top edge.
int gridTop(const FrameGeometry& g) { return std::min(g.y0 - g.ph, g.y0 - 10 * g.gridStepY); }

// Pixel → cell mappings of one page.
class Mapping {
 public:
  Mapping(const FrameGeometry& g, const TextPageLayout& l, int cols)
      : g_(g), l_(l), cols_(cols), top_(gridTop(g)) {}

  int col(int x) const {
    return std::clamp(static_cast<int>(static_cast<long>(x) * cols_ / (g_.maxX + 1)), 0, cols_ - 1);
  }

  // The row of a pixel row: proportional within each of the three bands
  // (above the plot area, the plot area down to the x axis, below it).
  int row(int y) const {
    if (y < top_) {
      if (l_.topRow == 0 || top_ <= 0) return 0;
      return std::clamp(y * l_.topRow / top_, 0, l_.topRow - 1);
    }
    if (y <= g_.y0) {
      const int span = std::max(1, g_.y0 - top_);
      return l_.topRow + static_cast<int>(std::lround(static_cast<double>(y - top_) *
                                                      (l_.axisRow - l_.topRow) / span));
    }
    const int below = l_.pageRows - 1 - l_.axisRow;
    if (below <= 0) return l_.pageRows - 1;
    const int span = std::max(1, g_.maxY - g_.y0);
    return std::min(l_.pageRows - 1, l_.axisRow + 1 + (y - g_.y0 - 1) * below / span);
  }

  // Dot coordinates of a pixel of the screen, within the dot area.
  int dotX(int x) const {
    if (l_.dotsWide <= 1 || g_.pw <= 0) return 0;
    const int px = std::clamp(x - g_.x0, 0, g_.pw);
    return static_cast<int>(std::lround(static_cast<double>(px) * (l_.dotsWide - 1) / g_.pw));
  }
  int dotY(int y) const {
    if (l_.dotsHigh <= 1) return 0;
    const int py = std::clamp(y, top_, g_.y0) - top_;
    return static_cast<int>(
        std::lround(static_cast<double>(py) * (l_.dotsHigh - 1) / std::max(1, g_.y0 - top_)));
  }

 private:
  const FrameGeometry& g_;
  const TextPageLayout& l_;
  int cols_;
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

TextPageLayout textPageLayout(const FrameGeometry& g, int cols, int rows, int labelWidth) {
  TextPageLayout l{};
  cols = std::max(cols, 1);
  // The hint needs a row of its own below the page; a terminal of one or
  // two rows has only the page.
  l.pageRows = rows > 2 ? rows - 1 : std::max(rows, 1);
  const int height = g.maxY + 1;
  const int top = gridTop(g);
  // Two rows below the x axis (labels, caption), the band above in
  // proportion to its pixels, the plot area in between with at least a row.
  l.axisRow = std::max(l.pageRows - 3, 0);
  l.topRow =
      std::clamp(static_cast<int>(std::lround(static_cast<double>(top) * l.pageRows / height)), 0,
                 std::max(l.axisRow - 1, 0));
  // The y axis at its scaled column, but never over the labels left of it.
  l.axisCol = std::clamp(
      std::max(static_cast<int>(static_cast<long>(g.x0) * cols / (g.maxX + 1)), labelWidth), 0,
      std::max(cols - 3, 0));
  l.rightCol = std::clamp(static_cast<int>(static_cast<long>(g.x0 + g.pw) * cols / (g.maxX + 1)),
                          l.axisCol, cols - 1);
  l.dotsWide = 2 * (l.rightCol - l.axisCol);
  l.dotsHigh = 4 * (l.axisRow - l.topRow);
  return l;
}

std::u32string pageHint(int pageNumber, int pageCount) {
  constexpr std::u32string_view kAnyKey = U"нажмите любую клавишу";
  if (pageCount <= 1) return U"Н" + std::u32string(kAnyKey.substr(1));
  std::u32string out = U"Страница ";
  for (char c : std::to_string(pageNumber)) out += static_cast<char32_t>(c);
  out += U" из ";
  for (char c : std::to_string(pageCount)) out += static_cast<char32_t>(c);
  out += U" · ";
  out += kAnyKey;
  return out;
}

TextPage composeTextPage(const PlotPage& page, int cols, int rows) {
  const FrameDescription& frame = page.frame;
  const FrameGeometry& g = frame.geometry;
  TextPage out(cols, rows);
  if (out.cols() == 0 || out.rows() == 0) return out;
  int labelWidth = 0;
  for (const FrameText& t : frame.texts) {
    if (t.role == FrameTextRole::YLabel)
      labelWidth = std::max(labelWidth, static_cast<int>(decodeUtf8(t.text).size()));
  }
  const TextPageLayout l = textPageLayout(g, out.cols(), out.rows(), labelWidth);
  const Mapping map(g, l, out.cols());
  const std::uint8_t bg = frame.background;

  for (int r = 0; r < l.pageRows; ++r) {
    for (int c = 0; c < out.cols(); ++c) out.set(c, r, {U' ', kLightGrey, bg});
  }

  // The plot area: grid dots on the labelled rows and columns, then the
  // curve as a connected path through its points.
  DotGrid dots(l.dotsWide, l.dotsHigh);
  std::vector<int> gridRows;  // cell rows of the horizontal grid lines
  std::vector<int> gridCols;  // cell columns of the vertical ones
  for (const FrameLine& line : frame.lines) {
    if (line.role == FrameLineRole::GridY) {
      const int row = map.row(line.y1);
      gridRows.push_back(row);
      if (row >= l.axisRow) continue;  // the x axis itself
      // On the labelled row, wherever the scaling puts the pixel row within it.
      const int dy = std::clamp(map.dotY(line.y1), 4 * (row - l.topRow), 4 * (row - l.topRow) + 3);
      for (int dx = kGridDotSpacing - 1; dx < l.dotsWide; dx += kGridDotSpacing)
        dots.setGrid(dx, dy);
    } else if (line.role == FrameLineRole::GridX) {
      if (line.x1 <= g.x0) continue;  // the y axis itself
      const int dx = map.dotX(line.x1);
      gridCols.push_back(l.axisCol + 1 + dx / 2);
      for (int dy = 0; dy < l.dotsHigh; dy += kGridDotSpacing) dots.setGrid(dx, dy);
    }
  }
  int lastX = 0;
  int lastY = 0;
  for (std::size_t k = 0; k < page.curve.size(); ++k) {
    const int x = map.dotX(g.x0 + page.curve[k].first);
    const int y = map.dotY(g.y0 - g.ph + page.curve[k].second);
    if (k == 0) {
      dots.setCurve(x, y);
    } else {
      dots.curveLine(lastX, lastY, x, y);
    }
    lastX = x;
    lastY = y;
  }
  for (int cy = 0; cy < l.axisRow - l.topRow; ++cy) {
    for (int cx = 0; cx < l.rightCol - l.axisCol; ++cx) {
      const std::uint8_t curve = dots.pattern(cx, cy, true);
      const std::uint8_t grid = curve != 0 ? 0 : dots.pattern(cx, cy, false);
      out.set(
          l.axisCol + 1 + cx, l.topRow + cy,
          {static_cast<char32_t>(kBrailleBlank + (curve | grid)),
           curve != 0 ? frame.curveColour : std::uint8_t{kLightGrey}, bg, curve == 0 && grid != 0});
    }
  }

  // The axes, in the colour the frame gives them.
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
  const int arrowCol = std::min(std::max(map.col(xAxisEnd), l.rightCol + 1), out.cols() - 1);
  const int arrowRow = std::max(std::min(map.row(yAxisTop), l.topRow - 1), 0);
  for (int c = l.axisCol; c < arrowCol; ++c) {
    const bool tick = std::find(gridCols.begin(), gridCols.end(), c) != gridCols.end();
    out.set(c, l.axisRow, {tick ? kTickDown : kHorizontal, axisColour, bg});
  }
  for (int r = arrowRow + 1; r < l.axisRow; ++r) {
    const bool tick = std::find(gridRows.begin(), gridRows.end(), r) != gridRows.end();
    out.set(l.axisCol, r, {tick ? kTickLeft : kVertical, axisColour, bg});
  }
  out.set(l.axisCol, l.axisRow, {kCorner, axisColour, bg});
  if (arrowCol > l.axisCol) out.set(arrowCol, l.axisRow, {kArrowRight, axisColour, bg});
  if (arrowRow < l.axisRow) out.set(l.axisCol, arrowRow, {kArrowUp, axisColour, bg});

  // The texts, each on the row of its middle pixel row, starting at the
  // column of its left edge (a y label at the left edge of the page); labels
  // first, so a title that lacks room wins. A label that would cover another
  // is left out, as the pixel frame thins its sample axis; a title or
  // caption that would cover another text moves a row down.
  std::vector<std::vector<bool>> taken(static_cast<std::size_t>(l.pageRows),
                                       std::vector<bool>(static_cast<std::size_t>(out.cols())));
  for (int pass = 0; pass < 2; ++pass) {
    for (const FrameText& t : frame.texts) {
      const bool label = t.role == FrameTextRole::YLabel || t.role == FrameTextRole::XLabel;
      if (label != (pass == 0)) continue;
      const std::u32string text = decodeUtf8(t.text);
      const int len = static_cast<int>(text.size());
      const int width = Canvas::textWidth(t.text);
      const int left = t.horiz == HorizAlign::Left ? t.x : t.x - width / 2;
      const int middle = t.vert == VertAlign::Top ? t.y + Canvas::textHeight(t.text) / 2 : t.y;
      const int col = std::clamp(map.col(left), 0, std::max(out.cols() - len, 0));
      int row = map.row(middle);
      auto covers = [&](int r) {
        for (int k = 0; k < len && col + k < out.cols(); ++k)
          if (taken[static_cast<std::size_t>(r)][static_cast<std::size_t>(col + k)]) return true;
        return false;
      };
      if (row < 0 || row >= l.pageRows) continue;
      if (label && covers(row)) continue;
      if (!label) {
        while (row + 1 < l.pageRows && covers(row) && (row + 1 < l.topRow || row >= l.axisRow)) {
          ++row;
        }
      }
      for (int k = 0; k < len && col + k < out.cols(); ++k) {
        out.set(col + k, row, {text[static_cast<std::size_t>(k)], t.colour, bg});
        taken[static_cast<std::size_t>(row)][static_cast<std::size_t>(col + k)] = true;
      }
    }
  }

  if (l.pageRows < out.rows()) {
    const std::u32string hint = pageHint(page.pageNumber, page.pageCount);
    for (int k = 0; k < static_cast<int>(hint.size()) && k < out.cols(); ++k)
      out.set(k, l.pageRows, {hint[static_cast<std::size_t>(k)], kDefaultColour, kDefaultColour});
  }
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
