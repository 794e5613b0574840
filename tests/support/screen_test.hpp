// A program on an in-memory 80×25 screen, for tests that script a user and
// look at what is shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tui/program.hpp"
#include "tui/screen.hpp"

namespace iir::testing {

// Text of row `y` of what the screen last showed (UTF-8).
inline std::string shownRow(const tui::MemoryScreen& screen, int y) { return screen.rowText(y); }

inline bool rowHas(const tui::MemoryScreen& screen, int y, std::string_view text) {
  return screen.rowText(y).find(text) != std::string::npos;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto screen = std::make_unique<tui::MemoryScreen>(80, 25);
    screen_ = screen.get();
    program_ = std::make_unique<tui::Program>(std::move(screen));
  }

  // Runs `f` when the program reads this point of the input script.
  void probe(std::function<void()> f) { screen_->feedProbe(std::move(f)); }
  bool rowHas(int y, std::string_view text) const { return rowHas(*screen_, y, text); }
  static bool rowHas(const tui::MemoryScreen& screen, int y, std::string_view text) {
    return testing::rowHas(screen, y, text);
  }

  tui::MemoryScreen* screen_ = nullptr;
  std::unique_ptr<tui::Program> program_;
};

}  // namespace iir::testing
