// The 8×8 bitmap font of the graphics pages and the desktop title.
//
// The glyphs come from an 8-row Linux console font (Latin, Cyrillic, box
// drawing and shades) converted into a table at build time. Each glyph is
// eight bytes, the top row first; in each byte the most significant bit is
// the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace iir::gfx {

using Glyph = std::array<std::uint8_t, 8>;

// The glyph of a Unicode code point; a character the font lacks gets
// fallbackGlyph().
const Glyph& glyph8x8(char32_t code);
// Whether the font has a glyph of its own for the code point.
bool hasGlyph8x8(char32_t code);
// What an unknown character shows: the font's replacement character, or a
// hollow box when the font has none.
const Glyph& fallbackGlyph();

// UTF-8 to code points; a malformed sequence becomes U+FFFD, one per bad
// byte, so the length is stable and nothing is dropped silently.
std::u32string decodeUtf8(std::string_view text);

}  // namespace iir::gfx
