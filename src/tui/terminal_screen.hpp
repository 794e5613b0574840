// The real terminal: ncursesw for output (UTF-8, the 16 colours with their
// VGA values where the terminal can show them), our own input decoder on the
// raw byte stream (keys, xterm mouse), SIGWINCH for resizes. A terminal larger
// than the 80 × 25 layout shows the screen centred, in a margin of desktop
// pattern: the screen's size is then the layout's, and mouse positions are
// relative to it.
#pragma once

#include <memory>

#include "tui/screen.hpp"

namespace iir::tui {

// Takes over the controlling terminal (alternate screen, raw input, mouse
// reporting where the terminal offers it) and installs handlers that put the
// terminal back (its palette too, where colours were redefined) on SIGINT,
// SIGTERM, SIGHUP and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGABRT) before the
// signal takes its course. Returns null when
// stdin/stdout is not a terminal or the terminal type is unknown.
std::unique_ptr<Screen> openTerminalScreen();

}  // namespace iir::tui
