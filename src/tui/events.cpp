/*
 * Builds Alt key codes from case-folded characters and fills command sets from inclusive ranges.
 */
#include "tui/events.hpp"

#include "tui/text.hpp"

namespace iir::tui {

KeyCode altKey(char32_t c) { return kAltFlag | foldCase(c); }

CommandSet CommandSet::range(Command first, Command last) {
  CommandSet s;
  // Commands above 255 are dropped by insert(), and first greater than last leaves the set empty.
  for (unsigned c = first; c <= last; ++c) s.insert(static_cast<Command>(c));
  return s;
}

}  // namespace iir::tui
