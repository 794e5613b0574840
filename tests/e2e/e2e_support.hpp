// Shared pieces of the end-to-end tests: a private working directory, the
// program started in it, the few key sequences most tests need, and the batch
// mode's reports to compare the copies with.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pty_screen.hpp"
#include "support/files.hpp"

namespace iir::test {

namespace fs = std::filesystem;

using ::iir::testing::slurp;

// A fresh directory, removed with everything in it.
class TempDir : public ::iir::testing::ScratchFolder {
 public:
  TempDir() : ScratchFolder("iir_reliability_") {}
};

// The program in an 80 × 25 terminal, working in dir, with the block
// rendering of plots (a pty answers no sixel or kitty query).
inline std::unique_ptr<PtyScreen> startProgram(const fs::path& dir, const std::string& printer,
                                               int rows = 25, int cols = 80) {
  auto screen = std::make_unique<PtyScreen>(
      std::vector<std::string>{binaryPath(), "--graphics", "text", "--printer", printer}, rows,
      cols, std::vector<std::string>{}, dir.string());
  return screen;
}

// Screen positions (0-based column, row) of the modes dialog's controls.
struct At {
  int x, y;
};
inline constexpr At kPrinterBox{28, 6};
inline constexpr At kFileBox{28, 7};
inline constexpr At kFileNameLine{50, 10};
inline constexpr At kWordLengthLine{53, 13};

inline constexpr const char* kSpecTitle = "Ввод данных для расчета фильтра";
inline constexpr const char* kModesTitle = "Установка режимов";
inline constexpr const char* kParametersTitle = "Параметры рассчитанного фильтра";
inline constexpr const char* kRangeTitle = "Ввод данных для построения графика";
// The y axis's arrowhead: on every plot page of the text terminal, nowhere
// on the text screen.
inline constexpr const char* kPlotPageMark = "▲";
inline constexpr const char* kAlertPrompt = "Esc Выход";
inline constexpr int kBottomRow = 24;

// SGR mouse press and release at a 0-based cell.
inline void click(PtyScreen& s, At at) {
  const std::string pos = std::to_string(at.x + 1) + ";" + std::to_string(at.y + 1);
  s.sendRaw("\x1b[<0;" + pos + "M\x1b[<0;" + pos + "m");
  s.settle(100);
}

inline void retype(PtyScreen& s, At at, const std::string& text) {
  click(s, at);
  s.press(Key::Home);
  s.sendRaw("\x1b[1;2F");  // Shift-End selects to the end
  s.press(Key::Backspace);
  s.type(text);
  s.settle(100);
}

// F2 and "Расчет" with the dialog's defaults (an elliptic band-pass of five
// sections); the result submenu opens by itself.
inline void designDefaults(PtyScreen& s) {
  s.press(Key::F2);
  ASSERT_TRUE(s.waitFor("Расчет")) << s.text();
  s.press(Key::Enter);
  ASSERT_TRUE(s.waitFor("режим")) << s.text();
  s.settle();
}

inline void openModes(PtyScreen& s) {
  s.press(Key::F3);
  ASSERT_TRUE(s.waitFor(kModesTitle)) << s.text();
  s.settle();
}

// Ticks "copy to printer" in the modes dialog and sets the modes.
inline void copyToPrinter(PtyScreen& s) {
  ASSERT_NO_FATAL_FAILURE(openModes(s));
  click(s, kPrinterBox);
  s.press(Key::Enter);  // "Установить режим"
  ASSERT_TRUE(s.waitGone(kModesTitle));
  s.settle();
}

// What the batch mode prints for the dialog's default specification, in
// code page 866 as the printer and the report file get it; extra options
// (e.g. a word length) are appended.
inline std::string batchReport(const std::string& reports, const std::string& extra = {}) {
  const std::string command = "'" + binaryPath() +
                              "' design --type bandpass --approx elliptic --fa1 0.2 --fp1 0.3"
                              " --fp2 0.7 --fa2 0.8 --ap 0.1 --aa 45 --encoding cp866 --report " +
                              reports + " " + extra;
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

}  // namespace iir::test
