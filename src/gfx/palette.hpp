// The palette of the pictures: the standard 16 colours of the EGA/VGA
// adapters, in their order.
#pragma once

#include "core/vga_palette.hpp"

namespace iir::gfx {

using iir::Rgb;
inline constexpr const auto& kPalette = kVgaRgb;

}  // namespace iir::gfx
