/*
 * Finds 8×8 glyphs by code point with a binary search over kGlyphs, which needs the table in
 * ascending code order, and returns kFallbackGlyph for codes it lacks. decodeUtf8 turns text into
 * code points, replacing each malformed sequence with U+FFFD.
 */
#include "gfx/font8x8.hpp"

#include <algorithm>

namespace iir::gfx {
namespace {

struct GlyphEntry {
  char32_t code;
  Glyph rows;
};

#include "font8x8_table.inc"

// An empty table fails to compile.
static_assert(std::size(kGlyphs) > 0);

const GlyphEntry* find(char32_t code) {
  const auto* end = std::end(kGlyphs);
  const auto* it = std::lower_bound(std::begin(kGlyphs), end, code,
                                    [](const GlyphEntry& e, char32_t c) { return e.code < c; });
  // lower_bound returns the first entry not below code, so only an exact match counts.
  return (it != end && it->code == code) ? it : nullptr;
}

}  // namespace

const Glyph& glyph8x8(char32_t code) {
  const GlyphEntry* entry = find(code);
  return entry != nullptr ? entry->rows : kFallbackGlyph;
}

bool hasGlyph8x8(char32_t code) { return find(code) != nullptr; }

const Glyph& fallbackGlyph() { return kFallbackGlyph; }

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  // The output never has more code points than the input has bytes.
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    const unsigned lead = byte(i);
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      // Stray continuation bytes and leads from 0xF8 upwards are replaced one byte at a time.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // All continuation bytes must lie inside the text.
    bool ok = i + static_cast<std::size_t>(extra) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned b = byte(i + k);
      if ((b & 0xC0) != 0x80) {
        ok = false;
      } else {
        // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (b & 0x3F);
      }
    }
    // Overlong forms, surrogates and values beyond Unicode are malformed too.
    if (ok && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
      ok = false;
    }
    if (ok) {
      out.push_back(code);
      i += extra + 1;
    } else {
      out.push_back(U'\uFFFD');
      // The decoder moves on by one byte only, so a truncated sequence such as C3 followed by 'A'
      // yields U+FFFD and then 'A'.
      ++i;
    }
  }
  return out;
}

}  // namespace iir::gfx
