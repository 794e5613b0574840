#include "gfx/font8x8.hpp"

#include <gtest/gtest.h>

namespace iir::gfx {
namespace {

// Glyph rows drawn as text, '#' for a lit pixel, to compare shapes readably.
std::string picture(const Glyph& g) {
  std::string s;
  for (std::uint8_t row : g) {
    for (int bit = 7; bit >= 0; --bit) s += ((row >> bit) & 1) != 0 ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(Font8x8, LatinAndCyrillicLettersHaveTheirOwnGlyphs) {
  for (char32_t c : std::u32string(U"AZaz09.-:KorvantelАЯаяЁёЧФЖ()*░▒─│")) {
    EXPECT_TRUE(hasGlyph8x8(c)) << static_cast<unsigned>(c);
    EXPECT_NE(glyph8x8(c), fallbackGlyph()) << static_cast<unsigned>(c);
  }
  // Latin A and Cyrillic А look alike but K and К need not; what matters is
  // that distinct letters of one script differ.
  EXPECT_NE(glyph8x8(U'Д'), glyph8x8(U'Л'));
  EXPECT_NE(glyph8x8(U'0'), glyph8x8(U'O'));
}

TEST(Font8x8, TopRowFirstAndLeftmostPixelInTheHighBit) {
  // An underscore lights the bottom area only; a vertical bar is centred;
  // the left half of 'L' is its stem.
  const Glyph& underscore = glyph8x8(U'_');
  EXPECT_EQ(underscore[0], 0);
  EXPECT_NE(underscore[6] | underscore[7], 0);
  const Glyph& ell = glyph8x8(U'L');
  EXPECT_NE(ell[0] & 0xF0, 0) << picture(ell);
  EXPECT_EQ(ell[0] & 0x0F, 0) << picture(ell);
  EXPECT_EQ(glyph8x8(U' '), Glyph{});
  EXPECT_EQ(glyph8x8(U'█'), Glyph({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Font8x8, CyrillicLettersHaveTheirRealShapes) {
  // A font may stand in for letters it lacks with look-alikes; these letters
  // have no look-alike, and all are mirror-symmetric within the seven drawn
  // columns of the VGA-style glyphs (the eighth column is the spacing).
  for (char32_t c : std::u32string(U"ФЖШХ")) {
    const Glyph& g = glyph8x8(c);
    int lit = 0;
    for (std::uint8_t row : g) {
      const unsigned seven = row >> 1;
      unsigned mirrored = 0;
      for (int b = 0; b < 7; ++b) mirrored |= ((seven >> b) & 1u) << (6 - b);
      EXPECT_EQ(seven, mirrored) << picture(g);
      lit += row != 0;
    }
    EXPECT_GE(lit, 6) << picture(g);
  }
}

TEST(Font8x8, UnknownCharactersShowTheFallback) {
  EXPECT_FALSE(hasGlyph8x8(U'\U0001F600'));
  EXPECT_EQ(&glyph8x8(U'\U0001F600'), &fallbackGlyph());
  EXPECT_EQ(&glyph8x8(0x10FFFF), &fallbackGlyph());
  EXPECT_NE(fallbackGlyph(), Glyph{});
}

TEST(Font8x8, DecodeUtf8CountsCodePointsAndReplacesBadBytes) {
  struct Case {
    std::string_view in;
    std::u32string out;
  } cases[] = {
      {"", U""},
      {"w * F\xD0\xBD", U"w * Fн"},
      {"\xE2\x96\x91", U"░"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\xFF"
       "b",
       U"a\uFFFDb"},
      {"\xD0", U"\uFFFD"},                      // truncated at the end
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE2\x96"
       "x",
       U"\uFFFD\uFFFDx"},  // continuation missing
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace iir::gfx
