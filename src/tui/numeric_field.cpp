/*
 * Lets InputLine handle each event, then sends one Backspace back through the line when the
 * resulting text no longer reads as a number.
 */
#include "tui/numeric_field.hpp"

#include "core/number_syntax.hpp"

namespace iir {

NumericField::NumericField(const tui::Rect& bounds, int capacity)
    : tui::InputLine(bounds, capacity) {}

void NumericField::handleEvent(tui::Event& event) {
  tui::InputLine::handleEvent(event);
  if (!readsAsNumber(text())) {
    tui::Event backspace = tui::Event::keyDown(tui::kbBack);
    tui::InputLine::handleEvent(backspace);
  }
}

}  // namespace iir
