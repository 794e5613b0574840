// What the command line tells the interactive program.
#pragma once

#include <string>

#include "gfx/backend.hpp"

namespace iir {

// The command line's --graphics choice is the presenter's own back-end.
using GraphicsBackend = gfx::Backend;

struct AppOptions {
  std::string printerPath = "/dev/lp0";  // opened on first use, never at start-up
  GraphicsBackend graphics = GraphicsBackend::Auto;
  bool ega = false;  // 640×350 plots instead of 640×480
};

}  // namespace iir
