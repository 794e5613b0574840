// The input line of every dialog entry that takes a number.
#pragma once

#include "tui/controls.hpp"

namespace iir {

// An input line that never lets a keystroke stand that turns its text into
// something that does not read as a real number: after the line has handled
// an event, a text that does not read is answered at once with one Backspace.
// Deleting can still leave such a text while the cursor is at the start
// (Delete on the "1" of "1e5" leaves "e5"); it then converts to 0 until the
// cursor moves and the next event trims it.
class NumericField : public tui::InputLine {
 public:
  NumericField(const tui::Rect& bounds, int capacity);
  void handleEvent(tui::Event& event) override;
};

}  // namespace iir
