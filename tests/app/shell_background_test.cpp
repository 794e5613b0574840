// The desktop background: light-shade pattern, the title word in medium
// shade cells, placed glyph pixel by glyph pixel.
#include <gtest/gtest.h>

#include "gfx/font8x8.hpp"
#include "shell/background.hpp"
#include "tui/text.hpp"

namespace iir {
namespace {

using tui::kLightShade;
using tui::kMediumShade;

tui::CellBuffer drawBackground() {
  DesktopBackground bg(tui::Rect{0, 0, 80, 23});
  return tui::renderView(bg);
}

TEST(DesktopBackground, EveryLitGlyphPixelIsAMediumShadeCellAndNothingElseIs) {
  const tui::CellBuffer b = drawBackground();
  const char32_t letters[] = {U'K', U'o', U'r', U'v', U'a', U'n', U't', U'e', U'l'};
  const int columns[] = {3, 9, 17, 32, 40, 46, 52, 60, 68};
  // Which cells must be lit, from the glyphs' rows (top row = desktop row 7)
  // and bits (bit 7 = the letter's first column).
  bool lit[23][80] = {};
  for (int k = 0; k < 9; ++k) {
    const gfx::Glyph& g = gfx::glyph8x8(letters[k]);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (g[r] & (0x80 >> c)) lit[7 + r][columns[k] + c] = true;
  }
  int litCount = 0;
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 80; ++x) {
      const tui::Cell cell = b.at(x, y);
      EXPECT_EQ(cell.ch, lit[y][x] ? kMediumShade : kLightShade) << "at " << x << "," << y;
      EXPECT_EQ(cell.attr, tui::makeAttr(tui::Blue, tui::LightGray));
      litCount += lit[y][x];
    }
  }
  EXPECT_GT(litCount, 9 * 8);  // every letter lights pixels
}

TEST(DesktopBackground, TheWordKeepsToRows7To14WithAGapAfterTheThirdLetter) {
  const tui::CellBuffer b = drawBackground();
  int minX = 80, maxX = -1;
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (b.at(x, y).ch != kMediumShade) continue;
      EXPECT_GE(y, 7);
      EXPECT_LE(y, 14);
      EXPECT_FALSE(x >= 25 && x <= 31) << "gap column " << x;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  }
  EXPECT_GE(minX, 3);
  EXPECT_LE(maxX, 75);
}

}  // namespace
}  // namespace iir
