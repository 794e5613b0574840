// Turns the bytes a terminal sends into key and mouse events. Pure: no I/O,
// so it can be tested with byte tables and fuzzed.
//
// Understood: UTF-8 characters; C0 controls (Enter as CR or LF, Tab,
// Backspace as BS or DEL, Esc); ESC + character as Alt+character, and so a
// Latin-1 letter U+00C0..U+00FF (xterm's 8-bit meta: Alt-x arrives as ø); CSI and
// SS3 sequences of xterm, VT220 and the Linux console for arrows, Home/End,
// Ins/Del, PgUp/PgDn, F1–F12 and Shift-Tab (modifiers: Shift on arrows and
// Home/End; others ignored); SGR (1006) and X10 mouse reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/events.hpp"

namespace iir::tui {

class InputDecoder {
 public:
  // Appends the events that `bytes` complete. A sequence cut in the middle
  // is kept until more bytes arrive.
  void feed(std::string_view bytes, std::vector<Event>& out);
  // No more bytes came within the escape time-out: a lone ESC is the Esc
  // key, and any incomplete sequence is given up (as its printable bytes).
  void timeout(std::vector<Event>& out);
  // Whether bytes are waiting for the rest of a sequence.
  bool pending() const { return !buffer_.empty(); }
  void reset() { buffer_.clear(); }

 private:
  // Decodes one complete item at the front of buffer_; returns the number of
  // bytes used, 0 when more bytes are needed.
  std::size_t decodeOne(bool final, std::vector<Event>& out);
  // The families, each at the front of buffer_ and with the same contract.
  std::size_t decodeCharacter(bool final, std::vector<Event>& out);
  std::size_t decodeX10Mouse(bool final, std::vector<Event>& out);
  std::size_t decodeSgrMouse(bool final, std::vector<Event>& out);
  std::size_t decodeLinuxFunctionKey(bool final, std::vector<Event>& out);
  std::size_t decodeKeySequence(bool final, std::vector<Event>& out);
  std::size_t decodeAltCharacter(bool final, std::vector<Event>& out);
  std::string buffer_;
  std::uint8_t mouseButtons_ = 0;  // held buttons, to report releases
};

}  // namespace iir::tui
