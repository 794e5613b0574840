#include <algorithm>
#include <array>

#include "gfx/presenter.hpp"
#include "gfx/text_page.hpp"

namespace iir::gfx {
namespace {

// The colour a shrunken pixel shows for the source rectangle it stands for.
// Thin lines must survive the shrinking, so any drawn colour beats the page
// background (0, 1); among drawn colours the most frequent wins, ties to the
// higher index (white curve over yellow axis over grey grid).
std::uint8_t sampleArea(const Canvas& c, int x0, int x1, int y0, int y1) {
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) ++count[c.at(x, y)];
  }
  int best = -1;
  for (int k = 15; k >= 2; --k) {
    if (count[k] > 0 && (best < 0 || count[k] > count[best])) best = k;
  }
  if (best >= 0) return static_cast<std::uint8_t>(best);
  return count[kBlue] >= count[kBlack] ? kBlue : kBlack;
}

}  // namespace

BlockLayout blockLayout(const Canvas& canvas, int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  // A half block is about square on a cell twice as high as wide; fit the
  // page into cols × 2·rows such squares.
  const double scale =
      std::min(static_cast<double>(cols) / canvas.width(), 2.0 * rows / canvas.height());
  BlockLayout layout{};
  layout.cols = std::clamp(static_cast<int>(canvas.width() * scale + 0.5), 1, cols);
  layout.rows = std::clamp(static_cast<int>(canvas.height() * scale / 2 + 0.5), 1, rows);
  layout.left = (cols - layout.cols) / 2;
  return layout;
}

Canvas shrinkCanvas(const Canvas& canvas, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  Canvas out(width, height);
  auto edgeX = [&](int i) {
    return static_cast<int>(static_cast<long>(i) * canvas.width() / width);
  };
  auto edgeY = [&](int j) {
    return static_cast<int>(static_cast<long>(j) * canvas.height() / height);
  };
  for (int j = 0; j < height; ++j) {
    const int y0 = edgeY(j);
    const int y1 = std::max(edgeY(j + 1), y0 + 1);  // enlarging: at least one pixel
    for (int i = 0; i < width; ++i) {
      const int x0 = edgeX(i);
      out.putPixel(i, j, sampleArea(canvas, x0, std::max(edgeX(i + 1), x0 + 1), y0, y1));
    }
  }
  return out;
}

std::string encodeBlocks(const Canvas& canvas, int cols, int rows) {
  const BlockLayout layout = blockLayout(canvas, cols, rows);
  const Canvas small = shrinkCanvas(canvas, layout.cols, 2 * layout.rows);

  std::string out;
  out.reserve(static_cast<std::size_t>(layout.cols) * layout.rows * 8);
  for (int row = 0; row < layout.rows; ++row) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(layout.left + 1) + "H";
    int fg = -1;
    int bg = -1;
    for (int col = 0; col < layout.cols; ++col) {
      const int top = small.at(col, 2 * row);
      const int bottom = small.at(col, 2 * row + 1);
      if (top != fg || bottom != bg) {
        // The sixteen ANSI colours: the page is shown where nothing better is known.
        out += "\x1b[" + sgrColour(static_cast<std::uint8_t>(top), true, {}) + ";" +
               sgrColour(static_cast<std::uint8_t>(bottom), false, {}) + "m";
        fg = top;
        bg = bottom;
      }
      out += "\u2580";  // ▀ upper half block
    }
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace iir::gfx
