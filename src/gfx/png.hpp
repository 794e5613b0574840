// A canvas as a 16-colour indexed PNG (4 bits per pixel, the adapter palette).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/canvas.hpp"

namespace iir::gfx {

// The PNG file's bytes; empty if libpng refused (it then says why in *error).
std::vector<std::uint8_t> encodePng(const Canvas& canvas, std::string* error = nullptr);

// Writes the PNG to a file, replacing it. Returns false with a reason a person
// can act on ("cannot write plot.png: No space left on device").
bool writePng(const Canvas& canvas, const std::string& path, std::string* error = nullptr);

}  // namespace iir::gfx
