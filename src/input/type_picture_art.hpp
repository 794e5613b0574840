// The tolerance schemes of the four filter types, drawn in text characters:
// pass band and stop band of the magnitude response, the band edges with
// their names and the attenuations Ap and Aa. Kept apart from the view so the
// drawing can be checked cell by cell.
#pragma once

#include <array>
#include <cstdint>

namespace iir {

inline constexpr int kPictureWidth = 43;
inline constexpr int kPictureHeight = 12;

// One cell of a picture: the character and the colour (1 labels and marks,
// 2 the outline of the tolerance scheme).
struct PictureCell {
  char32_t ch = U' ';
  std::uint8_t colour = 1;
};
using PictureArt = std::array<std::array<PictureCell, kPictureWidth>, kPictureHeight>;

// The picture of a filter type (selector 0 low-pass, 1 high-pass, 2 band-pass,
// 3 band-stop): blanks in colour 1, then the picture's writes in order, later
// ones overwriting earlier ones.
PictureArt typePictureArt(int filterType);

}  // namespace iir
