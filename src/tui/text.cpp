/*
 * Converts UTF-8 to code points and back, folds the case of Latin and Cyrillic letters, and
 * measures hot-letter texts, where each tilde toggles the mark and takes no cell.
 */
#include "tui/text.hpp"

#include "core/utf8.hpp"

namespace iir::tui {

std::u32string toU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
    // 11110xxx gives 4. A stray continuation byte gets 0, and so does a sequence cut off by the
    // end of the string.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For "é" (C3 A9), len 2 masks C3 with 0x1F to 3,
    // and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // On failure only the lead byte is consumed. So C0 80 gives two U+FFFD: C0 decodes to 0, which
    // is below kMin[2], and 80 then gets length 0.
    if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += len;
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

char32_t foldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= U'А' && c <= U'Я') return c + 32;  // U+0410..U+042F → U+0430..U+044F
  if (c == U'Ё') return U'ё';
  return c;
}

int cstrLength(std::u32string_view marked) {
  int n = 0;
  for (char32_t c : marked) n += c != U'~';
  return n;
}

char32_t hotLetter(std::u32string_view marked) {
  const auto p = marked.find(U'~');
  // "~c~правка" gives 'c', while a trailing tilde or a doubled "~~" gives 0.
  if (p == std::u32string_view::npos || p + 1 >= marked.size() || marked[p + 1] == U'~') return 0;
  return foldCase(marked[p + 1]);
}

}  // namespace iir::tui
