#include "tui/input_decoder.hpp"

#include <algorithm>
#include <cstdlib>

#include "tui/text.hpp"

namespace iir::tui {

namespace {

// Accumulates one decimal digit of a sequence parameter. No terminal sends a
// parameter anywhere near this bound; a stream of digits from elsewhere must
// not overflow the integer, so the value saturates.
constexpr int kLargestParameter = 1 << 20;
void appendDigit(int& value, char digit) {
  value = std::min(value * 10 + (digit - '0'), kLargestParameter);
}

constexpr char kEsc = '\x1b';

// The Latin-1 letters À..ÿ, which no field of the program takes as text: the
// 8-bit form of Alt with the characters @, A..Z, [ … and a..z, { ….
constexpr char32_t kFirstMetaChar = 0xC0;
constexpr char32_t kLastMetaChar = 0xFF;

// The key of a CSI sequence ending in `final` with first parameter p1 and
// modifier parameter mod (1 = none, 2 = Shift, 3 = Alt, 5 = Ctrl, …).
KeyCode csiKey(char final, int p1, int mod) {
  const bool shift = mod > 1 && ((mod - 1) & 1);
  switch (final) {
    case 'A':
      return kbUp;
    case 'B':
      return kbDown;
    case 'C':
      return shift ? kbShiftRight : kbRight;
    case 'D':
      return shift ? kbShiftLeft : kbLeft;
    case 'H':
      return shift ? kbShiftHome : kbHome;
    case 'F':
      return shift ? kbShiftEnd : kbEnd;
    case 'Z':
      return kbShiftTab;
    case 'P':
      return kbF1;
    case 'Q':
      return kbF2;
    case 'R':
      return kbF3;
    case 'S':
      return kbF4;
    case '~':
      switch (p1) {
        case 1:
        case 7:
          return shift ? kbShiftHome : kbHome;
        case 4:
        case 8:
          return shift ? kbShiftEnd : kbEnd;
        case 2:
          return kbIns;
        case 3:
          return kbDel;
        case 5:
          return kbPgUp;
        case 6:
          return kbPgDn;
        case 11:
          return kbF1;
        case 12:
          return kbF2;
        case 13:
          return kbF3;
        case 14:
          return kbF4;
        case 15:
          return kbF5;
        case 17:
          return kbF6;
        case 18:
          return kbF7;
        case 19:
          return kbF8;
        case 20:
          return kbF9;
        case 21:
          return kbF10;
        case 23:
          return kbF11;
        case 24:
          return kbF12;
        default:
          return kbNoKey;
      }
    default:
      return kbNoKey;
  }
}

// Length of the UTF-8 sequence a lead byte starts (0: not a lead byte).
int utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b >> 5) == 0x6) return 2;
  if ((b >> 4) == 0xE) return 3;
  if ((b >> 3) == 0x1E) return 4;
  return 0;
}

KeyCode controlKey(unsigned char b) {
  switch (b) {
    case '\r':
    case '\n':
      return kbEnter;
    case '\t':
      return kbTab;
    case 0x08:
    case 0x7F:
      return kbBack;
    case 0x1B:
      return kbEsc;
    default:
      return b;  // other control codes pass as they are
  }
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, std::vector<Event>& out) {
  buffer_.append(bytes);
  while (!buffer_.empty()) {
    const std::size_t used = decodeOne(false, out);
    if (used == 0) break;
    buffer_.erase(0, used);
  }
}

void InputDecoder::timeout(std::vector<Event>& out) {
  while (!buffer_.empty()) {
    const std::size_t used = decodeOne(true, out);
    buffer_.erase(0, used == 0 ? 1 : used);
  }
}

// One item at the front of the buffer, by the family its first bytes name.
std::size_t InputDecoder::decodeOne(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  if (static_cast<unsigned char>(b[0]) != static_cast<unsigned char>(kEsc))
    return decodeCharacter(final, out);
  // ESC: a sequence, Alt+character, or the Esc key itself.
  if (b.size() == 1) {
    if (!final) return 0;
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  const char c1 = b[1];
  if (c1 == '[' && b.size() > 2 && b[2] == 'M') return decodeX10Mouse(final, out);
  if (c1 == '[' && b.size() > 2 && b[2] == '<') return decodeSgrMouse(final, out);
  if (c1 == '[' && b.size() > 2 && b[2] == '[') return decodeLinuxFunctionKey(final, out);
  if (c1 == '[' || c1 == 'O') return decodeKeySequence(final, out);
  return decodeAltCharacter(final, out);
}

// A UTF-8 character or a C0 control; an incomplete character waits for more
// bytes unless the input has gone quiet.
std::size_t InputDecoder::decodeCharacter(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  const auto c0 = static_cast<unsigned char>(b[0]);
  const int len = utf8Length(c0);
  if (len == 0) {
    out.push_back(Event::keyDown(U'\uFFFD'));
    return 1;
  }
  if (static_cast<int>(b.size()) < len) {
    if (!final) return 0;
    out.push_back(Event::keyDown(U'\uFFFD'));
    return 1;
  }
  if (len == 1) {
    out.push_back(Event::keyDown(c0 < 0x20 || c0 == 0x7F ? controlKey(c0) : c0));
    return 1;
  }
  const std::u32string cs = toU32(std::string_view(b).substr(0, len));
  if (cs.size() == 1 && cs[0] >= kFirstMetaChar && cs[0] <= kLastMetaChar) {
    // xterm's default meta: Alt sets the top bit of the key's byte, and the
    // terminal sends that byte as a Latin-1 character.
    out.push_back(Event::keyDown(altKey(cs[0] - 0x80)));
    return static_cast<std::size_t>(len);
  }
  out.push_back(Event::keyDown(cs.size() == 1 ? cs[0] : U'\uFFFD'));
  return cs.size() == 1 ? static_cast<std::size_t>(len) : 1;
}

// X10 mouse report: ESC [ M, then button, column and row, each plus 32.
std::size_t InputDecoder::decodeX10Mouse(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  if (b.size() < 6) return final ? b.size() : 0;
  const int cb = static_cast<unsigned char>(b[3]) - 32;
  const Point at{static_cast<unsigned char>(b[4]) - 33, static_cast<unsigned char>(b[5]) - 33};
  Event e;
  e.where = at;
  if ((cb & 3) == 3) {
    e.what = evMouseUp;
    mouseButtons_ = 0;
  } else if (cb & 64) {
    e.what = evMouseWheel;
    e.wheel = (cb & 1) ? 1 : -1;
  } else {
    e.what = (cb & 32) ? evMouseMove : evMouseDown;
    mouseButtons_ = static_cast<std::uint8_t>(1 << (cb & 3));
    e.buttons = mouseButtons_;
  }
  out.push_back(e);
  return 6;
}

// SGR mouse report: ESC [ < b ; x ; y (M|m).
std::size_t InputDecoder::decodeSgrMouse(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  const std::size_t i = 2;
  std::size_t j = i + 1;
  while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) ++j;
  if (j >= b.size()) return final ? b.size() : 0;
  if (b[j] != 'M' && b[j] != 'm') {
    return j + 1;  // malformed: dropped
  }
  int v[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t k = i + 1; k < j && n < 3; ++k) {
    if (b[k] == ';')
      ++n;
    else
      appendDigit(v[n], b[k]);
  }
  Event e;
  e.where = {v[1] - 1, v[2] - 1};
  if (v[0] & 64) {
    e.what = evMouseWheel;
    e.wheel = (v[0] & 1) ? 1 : -1;
  } else if (b[j] == 'm') {
    e.what = evMouseUp;
    mouseButtons_ = 0;
  } else {
    e.what = (v[0] & 32) ? evMouseMove : evMouseDown;
    mouseButtons_ = static_cast<std::uint8_t>(1 << (v[0] & 3));
    e.buttons = mouseButtons_;
  }
  out.push_back(e);
  return j + 1;
}

// Linux console function keys: ESC [ [ A .. E = F1..F5.
std::size_t InputDecoder::decodeLinuxFunctionKey(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  if (b.size() < 4) return final ? b.size() : 0;
  const char f = b[3];
  if (f >= 'A' && f <= 'E') out.push_back(Event::keyDown(kbF1 + (f - 'A')));
  return 4;
}

// CSI: ESC [ params intermediates final (0x40..0x7E); SS3: ESC O final.
std::size_t InputDecoder::decodeKeySequence(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  const char c1 = b[1];
  std::size_t i = 2;
  int params[4] = {0, 0, 0, 0};
  int np = 0;
  bool any = false;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
    if (b[i] == ';') {
      if (np < 3) ++np;
    } else {
      appendDigit(params[np], b[i]);
      any = true;
    }
    ++i;
  }
  if (i >= b.size()) return final ? b.size() : 0;
  const char f = b[i];
  if (static_cast<unsigned char>(f) < 0x40 || static_cast<unsigned char>(f) > 0x7E) {
    return i + 1;  // not a sequence we know: dropped
  }
  const int p1 = any ? params[0] : 1;
  int mod = np >= 1 ? params[1] : 1;
  if (c1 == 'O' && any) mod = params[0];  // some terminals send ESC O 2 P for Shift-F1
  const KeyCode k = csiKey(f, c1 == 'O' ? 1 : p1, mod == 0 ? 1 : mod);
  if (k != kbNoKey) out.push_back(Event::keyDown(k));
  return i + 1;
}

// ESC + character: Alt+character (a UTF-8 character counts whole); anything
// that cannot be one leaves a plain Esc.
std::size_t InputDecoder::decodeAltCharacter(bool final, std::vector<Event>& out) {
  const std::string& b = buffer_;
  const auto u1 = static_cast<unsigned char>(b[1]);
  if (u1 == static_cast<unsigned char>(kEsc)) {
    // ESC ESC: the first is a plain Esc.
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  const int len = utf8Length(u1);
  if (len == 0) {
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  if (static_cast<int>(b.size()) < 1 + len) {
    if (!final) return 0;
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  if (len == 1 && (u1 < 0x20 || u1 == 0x7F)) {
    // Alt with a control key: treat as the key itself after an Esc.
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  const std::u32string cs = toU32(std::string_view(b).substr(1, len));
  if (cs.size() != 1 || cs[0] == U'\uFFFD') {
    out.push_back(Event::keyDown(kbEsc));
    return 1;
  }
  out.push_back(Event::keyDown(altKey(cs[0])));
  return 1 + len;
}

}  // namespace iir::tui
