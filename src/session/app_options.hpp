// What the command line tells the interactive program.
#pragma once

#include <string>

namespace iir {

enum class GraphicsBackend { Auto, Sixel, Kitty, Text };

struct AppOptions {
  std::string printerPath = "/dev/lp0";  // opened on first use, never at start-up
  GraphicsBackend graphics = GraphicsBackend::Auto;
  bool ega = false;  // 640×350 plots instead of 640×480
};

}  // namespace iir
