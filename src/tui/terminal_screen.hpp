// The real terminal: ncursesw for output (UTF-8, the 16 colours with their
// VGA values where the terminal can show them), our own input decoder on the
// raw byte stream (keys, xterm mouse), SIGWINCH for resizes. A terminal larger
// than the 80 × 25 layout shows the screen centred, in a margin of desktop
// pattern: the screen's size is then the layout's, and mouse positions are
// relative to it.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "tui/screen.hpp"

namespace iir::tui {

// Takes over the controlling terminal (alternate screen, raw input, mouse
// reporting where the terminal offers it) and installs handlers that put the
// terminal back (its palette too, where colours were redefined) on SIGINT,
// SIGTERM, SIGHUP and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) before the
// signal takes its course. Returns null when
// stdin/stdout is not a terminal or the terminal type is unknown.
std::unique_ptr<Screen> openTerminalScreen();

// Whether the open terminal's description says it takes 24-bit colour
// (the RGB or Tc capability); false while no terminal screen is open.
bool terminalHasDirectColour();

// The 256-colour palette entry that shows each of the sixteen colours in the
// open terminal (an entry set to the VGA value, or the nearest fixed one);
// nullopt where the sixteen colours are the terminal's own ANSI colours or
// no terminal screen is open.
std::optional<std::array<int, 16>> terminalPaletteEntries();

}  // namespace iir::tui
