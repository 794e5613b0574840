// Text helpers of the views. Every text the views lay out is a sequence of
// code points, one per cell; UTF-8 is only the form in which callers hand
// texts over and in which the terminal receives them.
#pragma once

#include <string>
#include <string_view>

namespace iir::tui {

// UTF-8 → code points; a malformed byte becomes U+FFFD (one per byte).
std::u32string toU32(std::string_view utf8);
// Code points → UTF-8.
std::string toUtf8(std::u32string_view text);

// Lower case of Latin and Cyrillic letters (А–Я, Ё); anything else unchanged.
char32_t foldCase(char32_t c);

// Texts with a marked hot letter: "~c~правка" shows "cправка" with the 'c'
// highlighted. cstrLength counts the cells shown (tildes take none);
// hotLetter is the first marked character, folded to lower case, or 0.
int cstrLength(std::u32string_view marked);
char32_t hotLetter(std::u32string_view marked);

// The shapes of the few code page 866 control glyphs the screens use.
inline constexpr char32_t kArrowUpDown = U'\u2195';  // code 18
inline constexpr char32_t kArrowUp = U'\u2191';      // code 24
inline constexpr char32_t kArrowDown = U'\u2193';    // code 25
inline constexpr char32_t kLightShade = U'\u2591';   // code 176
inline constexpr char32_t kMediumShade = U'\u2592';  // code 177

// In a static text, code 3 at the start of a line centres the line and
// a carriage return starts a new line.
inline constexpr char32_t kCentreMark = U'\x03';

}  // namespace iir::tui
