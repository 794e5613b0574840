/*
 * Paints the tolerance-scheme art of each filter type into a fixed grid of cells. A Painter owns
 * the grid and clips every write to its bounds; each draw function writes the outline rows first
 * in the outline colour, then labels and the attenuation mark overwrite cells in the label colour.
 * typePictureArt picks the draw function by selector and returns the grid by value.
 */
#include "input/type_picture_art.hpp"

#include <string_view>
#include <vector>

namespace iir {
namespace {

// The code page 866 arrows 18, 24 and 25.
constexpr char32_t kUp = U'↑';
constexpr char32_t kDown = U'↓';
constexpr char32_t kHorizontal = U'─';
constexpr char32_t kVertical = U'│';

// The colour number stored per cell; TypePicture draws 2 in the active frame colour and any other
// value in the passive one.
constexpr std::uint8_t kLabel = 1;    // labels, edge arrows, attenuation marks
constexpr std::uint8_t kOutline = 2;  // the tolerance scheme itself

class Painter {
 public:
  Painter() = default;
  // Advances one column per code point, so each character takes exactly one cell.
  void text(int col, int row, std::u32string_view s, std::uint8_t colour) {
    for (char32_t ch : s) put(col++, row, ch, colour);
  }
  void run(int col, int row, char32_t ch, int count, std::uint8_t colour) {
    for (int i = 0; i < count; ++i) put(col + i, row, ch, colour);
  }
  void column(int col, int firstRow, int lastRow, char32_t ch, std::uint8_t colour) {
    for (int row = firstRow; row <= lastRow; ++row) put(col, row, ch, colour);
  }
  // The outline rows 0..10 start at column 1.
  void outline(std::initializer_list<std::u32string_view> rows) {
    int row = 0;
    for (auto s : rows) text(1, row++, s, kOutline);
  }
  // The stopband attenuation measure: a bar down column col between the
  // arrowheads of rows 1 and 8, named "Aa" at (labelCol, labelRow), with the
  // passband level of row 0 carried runLength cells from runCol to meet it.
  void attenuationMark(int col, int labelCol, int labelRow, int runCol, int runLength) {
    put(col, 8, kDown, kLabel);
    put(col, 1, kUp, kLabel);
    text(labelCol, labelRow, U"Aa", kLabel);
    // The run starts or ends right beside the corner of the passband top line in row 0, carrying
    // that level across to the bar.
    run(runCol, 0, kHorizontal, runLength, kLabel);
    column(col, 2, 7, kVertical, kLabel);
  }
  const PictureArt& art() const { return art_; }

 private:
  void put(int col, int row, char32_t ch, std::uint8_t colour) {
    // Drops any cell outside kPictureWidth × kPictureHeight, so rows and labels reaching past the
    // edge need no checks.
    if (col < 0 || col >= kPictureWidth || row < 0 || row >= kPictureHeight) return;
    art_[row][col] = {ch, colour};
  }
  PictureArt art_{};
};

void drawLowPass(Painter& p) {
  p.outline({
      U"─────────────────────┐",
      U"                     │/",
      U"─────────────┐       │/",
      U"/ / / / / / /│       │/",
      U"            /│       │/",
      U"            /│       │/",
      U"            /│       │/",
      U"            /│       │/",
      U"            /│       │/ / / / / / / / /",
      U"            /│       └──────────────────",
      U"            /│",
  });
  p.text(2, 1, U"Ap ↕", kLabel);
  p.text(2, 5, U"Fp ────────>", kLabel);
  p.text(2, 6, U"Fa ────────────────>", kLabel);
  // The bar stands in column 33 with arrowheads in rows 1 and 8 and bar cells in rows 2..7; "Aa"
  // fills columns 35–36 of row 4; the row-0 run covers columns 23..34, starting just after the
  // corner in column 22.
  p.attenuationMark(33, 35, 4, 23, 12);
}

void drawHighPass(Painter& p) {
  p.outline({
      U"                 ┌─────────────────────",
      U"                /│",
      U"                /│       ┌─────────────",
      U"                /│       │/ / / / / / /",
      U"                /│       │/",
      U"                /│       │/",
      U"                /│       │/",
      U"                /│       │/",
      U"/ / / / / / / / /│       │/",
      U"─────────────────┘       │/",
      U"                         │/",
  });
  p.text(35, 1, U"↕ Ap", kLabel);
  p.text(8, 5, U"Fa ──────>", kLabel);
  p.text(8, 6, U"Fp ──────────────>", kLabel);
  // The run of 14 from column 4 ends at column 17, meeting the passband corner in column 18; the
  // bar stands in column 5.
  p.attenuationMark(5, 2, 4, 4, 14);
}

void drawBandPass(Painter& p) {
  p.outline({
      U"             ┌───────────────────┐",
      U"            /│                   │/",
      U"            /│    ┌─────────┐    │/",
      U"            /│    │/ / / / /│    │/",
      U"            /│    │/       /│    │/",
      U"            /│    │/       /│    │/",
      U"            /│    │/       /│    │/",
      U"            /│    │/       /│    │/",
      U"/ / / / / / /│    │/       /│    │/ / / /",
      U"─────────────┘    │/       /│    └────────",
      U"                  │/       /│",
  });
  p.text(23, 1, U"↕ Ap", kLabel);
  p.text(8, 5, U"Fa1 ─>", kLabel);
  p.text(8, 6, U"Fp1 ──────>", kLabel);
  p.text(23, 5, U"Fp2 ─>", kLabel);
  p.text(23, 6, U"Fa2 ──────>", kLabel);
  p.attenuationMark(5, 2, 4, 4, 10);
}

void drawBandStop(Painter& p) {
  p.outline({
      U"────────────────┐           ┌────────────",
      U"                │/         /│",
      U"───────────┐    │/         /│    ┌───────",
      U"/ / / / / /│    │/         /│    │/ / / /",
      U"          /│    │/         /│    │/",
      U"          /│    │/         /│    │/",
      U"          /│    │/         /│    │/",
      U"          /│    │/         /│    │/",
      U"          /│    │/ / / / / /│    │/",
      U"          /│    └───────────┘    │/",
      U"          /│                     │/",
  });
  p.text(2, 1, U"Ap ↕", kLabel);
  p.text(6, 5, U"Fp1 ─>", kLabel);
  p.text(6, 6, U"Fa1 ──────>", kLabel);
  p.text(23, 5, U"Fa2 ─>", kLabel);
  p.text(23, 6, U"Fp2 ──────>", kLabel);
  // The run of 4 covers columns 18..21, just after the corner in column 17; "Aa" sits in row 3
  // beside the bar in column 20.
  p.attenuationMark(20, 22, 3, 18, 4);
}

}  // namespace

// Selectors outside 0..3 take the default branch and get the value-initialised grid with nothing
// painted.
PictureArt typePictureArt(int filterType) {
  Painter p;
  switch (filterType) {
    case 0:
      drawLowPass(p);
      break;
    case 1:
      drawHighPass(p);
      break;
    case 2:
      drawBandPass(p);
      break;
    case 3:
      drawBandStop(p);
      break;
    default:
      break;
  }
  return p.art();
}

}  // namespace iir
