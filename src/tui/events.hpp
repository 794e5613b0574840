// Events, key codes, commands and the set of enabled commands.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

#include "tui/geometry.hpp"

namespace iir::tui {

// ---- Key codes -------------------------------------------------------------
// A key press is one KeyCode: a printable character is its own code point;
// Enter, Esc, Tab and Backspace are their ASCII control codes; the other
// special keys lie above the Unicode range; Alt+character is kAltFlag plus
// the lower-case character (Latin or Cyrillic).
using KeyCode = std::uint32_t;

inline constexpr KeyCode kbNoKey = 0;
inline constexpr KeyCode kbBack = 0x08;
inline constexpr KeyCode kbTab = 0x09;
inline constexpr KeyCode kbEnter = 0x0D;
inline constexpr KeyCode kbEsc = 0x1B;

inline constexpr KeyCode kSpecialKeyBase = 0x110000;
inline constexpr KeyCode kbShiftTab = kSpecialKeyBase + 1;
inline constexpr KeyCode kbUp = kSpecialKeyBase + 2;
inline constexpr KeyCode kbDown = kSpecialKeyBase + 3;
inline constexpr KeyCode kbLeft = kSpecialKeyBase + 4;
inline constexpr KeyCode kbRight = kSpecialKeyBase + 5;
inline constexpr KeyCode kbHome = kSpecialKeyBase + 6;
inline constexpr KeyCode kbEnd = kSpecialKeyBase + 7;
inline constexpr KeyCode kbPgUp = kSpecialKeyBase + 8;
inline constexpr KeyCode kbPgDn = kSpecialKeyBase + 9;
inline constexpr KeyCode kbIns = kSpecialKeyBase + 10;
inline constexpr KeyCode kbDel = kSpecialKeyBase + 11;
inline constexpr KeyCode kbShiftLeft = kSpecialKeyBase + 12;
inline constexpr KeyCode kbShiftRight = kSpecialKeyBase + 13;
inline constexpr KeyCode kbShiftHome = kSpecialKeyBase + 14;
inline constexpr KeyCode kbShiftEnd = kSpecialKeyBase + 15;
inline constexpr KeyCode kbF1 = kSpecialKeyBase + 0x21;  // kbF1 + n - 1 is Fn, n = 1..12
inline constexpr KeyCode kbF2 = kbF1 + 1;
inline constexpr KeyCode kbF3 = kbF1 + 2;
inline constexpr KeyCode kbF4 = kbF1 + 3;
inline constexpr KeyCode kbF5 = kbF1 + 4;
inline constexpr KeyCode kbF6 = kbF1 + 5;
inline constexpr KeyCode kbF7 = kbF1 + 6;
inline constexpr KeyCode kbF8 = kbF1 + 7;
inline constexpr KeyCode kbF9 = kbF1 + 8;
inline constexpr KeyCode kbF10 = kbF1 + 9;
inline constexpr KeyCode kbF11 = kbF1 + 10;
inline constexpr KeyCode kbF12 = kbF1 + 11;

inline constexpr KeyCode kAltFlag = 0x40000000;
// Alt+c for a character c; the character is folded to lower case.
KeyCode altKey(char32_t c);
inline constexpr bool isAltKey(KeyCode k) { return (k & kAltFlag) != 0; }
inline constexpr char32_t altChar(KeyCode k) { return isAltKey(k) ? k & ~kAltFlag : 0; }
// A character that an input line may take (no control code, no special key).
inline constexpr bool isPrintable(KeyCode k) {
  return k >= 0x20 && k != 0x7F && k < kSpecialKeyBase;
}

// ---- Commands and help contexts ---------------------------------------------
using Command = std::uint16_t;
using HelpContext = std::uint16_t;

// The framework's standard commands keep their classic numbers.
inline constexpr Command cmValid = 0;
inline constexpr Command cmQuit = 1;
inline constexpr Command cmMenu = 3;
inline constexpr Command cmClose = 4;
inline constexpr Command cmOK = 10;
inline constexpr Command cmCancel = 11;
inline constexpr Command cmYes = 12;
inline constexpr Command cmNo = 13;
inline constexpr Command cmDefault = 14;  // broadcast: the default button presses itself
// Framework broadcasts (no user meaning).
inline constexpr Command cmCommandSetChanged = 52;
inline constexpr Command cmReceivedFocus = 50;
inline constexpr Command cmReleasedFocus = 51;

inline constexpr HelpContext hcNoContext = 0;

// ---- Events -------------------------------------------------------------------
// `what` is a bit mask so handlers can test classes of events at once.
enum EventClass : std::uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseWheel = 0x0008,
  evKeyDown = 0x0010,
  evCommand = 0x0100,
  evBroadcast = 0x0200,
  // Internal to the program (never reaches views): the terminal changed size.
  evResize = 0x1000,

  evMouse = 0x000F,
  evKeyboard = 0x0010,
  evMessage = 0xFF00,
};

enum MouseButton : std::uint8_t { mbLeft = 1, mbRight = 2, mbMiddle = 4 };

struct Event {
  std::uint16_t what = evNothing;
  // evKeyDown
  KeyCode key = kbNoKey;
  // evMouse*: position in screen cells, buttons held, wheel direction (+1 down, -1 up)
  Point where{};
  std::uint8_t buttons = 0;
  bool doubleClick = false;
  int wheel = 0;
  // evCommand / evBroadcast
  Command command = 0;
  void* info = nullptr;

  static Event keyDown(KeyCode k) {
    Event e;
    e.what = evKeyDown;
    e.key = k;
    return e;
  }
  static Event commandEvent(Command c, void* info = nullptr) {
    Event e;
    e.what = evCommand;
    e.command = c;
    e.info = info;
    return e;
  }
  static Event mouseDown(Point at, std::uint8_t buttons = mbLeft) {
    Event e;
    e.what = evMouseDown;
    e.where = at;
    e.buttons = buttons;
    return e;
  }
  // Marks the event as handled.
  void clear() { what = evNothing; }
  bool isKey(KeyCode k) const { return what == evKeyDown && key == k; }
  bool isCommand(Command c) const { return what == evCommand && command == c; }
};

// ---- Enabled commands ---------------------------------------------------------
// Commands 0..255 can be disabled; higher numbers are always enabled. A
// disabled command's menu items and buttons are dimmed and their keys dead.
class CommandSet {
 public:
  CommandSet() = default;
  CommandSet(std::initializer_list<Command> commands) {
    for (Command c : commands) insert(c);
  }
  static CommandSet range(Command first, Command last);  // first..last inclusive

  void insert(Command c) {
    if (c < bits_.size()) bits_.set(c);
  }
  void erase(Command c) {
    if (c < bits_.size()) bits_.reset(c);
  }
  bool has(Command c) const { return c < bits_.size() && bits_.test(c); }
  CommandSet& operator+=(const CommandSet& o) {
    bits_ |= o.bits_;
    return *this;
  }
  CommandSet& operator-=(const CommandSet& o) {
    bits_ &= ~o.bits_;
    return *this;
  }
  friend bool operator==(const CommandSet&, const CommandSet&) = default;

 private:
  std::bitset<256> bits_;
};

}  // namespace iir::tui
