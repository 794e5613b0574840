// The alert line: the program's one way of reporting an error.
#pragma once

#include "session/alert_messages.hpp"

namespace iir {

namespace tui {
class Program;
}

// Shows the message on the bottom row of `program` in place of the status
// line with the prompt "~Enter~ Повтор  ~Esc~ Выход", discards keys typed
// ahead, and waits for Enter (Retry) or Esc (GiveUp); other keys and the
// mouse are ignored. The bottom row is then restored exactly. Without a
// program (null: a view standing alone, batch mode) it shows nothing and
// gives up. The message for a failed device write comes from
// device::writeErrorAlert().
AlertAnswer ShowAlert(tui::Program* program, int message, int drive);

// Shows one of the program's own messages (they name no drive).
inline AlertAnswer ShowAlert(tui::Program* program, Alert alert) {
  return ShowAlert(program, alertNumber(alert), 1);
}

}  // namespace iir
