#include "tui/events.hpp"

#include "tui/text.hpp"

namespace iir::tui {

KeyCode altKey(char32_t c) { return kAltFlag | foldCase(c); }

CommandSet CommandSet::range(Command first, Command last) {
  CommandSet s;
  for (unsigned c = first; c <= last; ++c) s.insert(static_cast<Command>(c));
  return s;
}

namespace {
CommandSet& disabledCommands() {
  static CommandSet disabled;
  return disabled;
}
}  // namespace

bool commandEnabled(Command c) { return !disabledCommands().has(c); }
void enableCommands(const CommandSet& commands) { disabledCommands() -= commands; }
void disableCommands(const CommandSet& commands) { disabledCommands() += commands; }
void enableCommand(Command c) { disabledCommands().erase(c); }
void disableCommand(Command c) { disabledCommands().insert(c); }

}  // namespace iir::tui
