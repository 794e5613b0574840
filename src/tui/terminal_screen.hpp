// The real terminal: ncursesw for output (UTF-8, 16 colours), our own input
// decoder on the raw byte stream (keys, xterm mouse), SIGWINCH for resizes.
#pragma once

#include <memory>

#include "tui/screen.hpp"

namespace iir::tui {

// Takes over the controlling terminal (alternate screen, raw input, mouse
// reporting where the terminal offers it) and installs handlers that put the
// terminal back on SIGINT, SIGTERM, SIGHUP and on a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGABRT) before the signal takes its course. Returns null when
// stdin/stdout is not a terminal or the terminal type is unknown.
std::unique_ptr<Screen> openTerminalScreen();

// Whether the open terminal's description says it takes 24-bit colour
// (the RGB or Tc capability); false while no terminal screen is open.
bool terminalHasDirectColour();

}  // namespace iir::tui
