/*
 * Builds the art once at construction; draw clears the view with blanks in colour 1, then writes
 * each cell in colour 2 only where the cell's colour is 2, otherwise in colour 1.
 */
#include "input/type_picture.hpp"

namespace iir {

TypePicture::TypePicture(const tui::Rect& bounds, int filterType)
    : tui::View(bounds), filterType_(filterType), art_(typePictureArt(filterType)) {}

void TypePicture::draw() {
  const tui::Palette& colours = palette();
  const tui::Attr colour1 = colours.framePassive;
  const tui::Attr colour2 = colours.frameActive;
  fillRect(extent(), U' ', colour1);
  for (int row = 0; row < kPictureHeight; ++row) {
    for (int col = 0; col < kPictureWidth; ++col) {
      const PictureCell& cell = art_[row][col];
      writeChar(col, row, cell.ch, cell.colour == 2 ? colour2 : colour1);
    }
  }
}

}  // namespace iir
