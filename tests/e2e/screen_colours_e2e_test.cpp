// The full-screen program's colours and placement in real terminals: the
// sixteen colours with their exact VGA values where the terminal can show
// them, and the 80 × 25 screen centred in a larger terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "pty_screen.hpp"

namespace iir::test {
namespace {

std::unique_ptr<PtyScreen> startIn(int rows, int cols, std::vector<std::string> env = {}) {
  auto s = std::make_unique<PtyScreen>(
      std::vector<std::string>{binaryPath(), "--printer", "/dev/null"}, rows, cols, std::move(env));
  return s;
}

// The program in a 25 × 80 terminal of type `term` (xterm-256color where
// empty), its menu bar shown and the output settled; null when the menu bar
// never came. `answer`: the terminal answers colour queries, as xterm does.
std::unique_ptr<PtyScreen> startAtMenuBar(const std::string& term = {}, bool answer = false) {
  auto s = startIn(25, 80, term.empty() ? std::vector<std::string>{} : std::vector{"TERM=" + term});
  if (answer) s->answerColourQueries();
  if (!s->waitForRow(0, "Выход")) {
    ADD_FAILURE() << "no menu bar:\n" << s->text();
    return nullptr;
  }
  s->settle();
  return s;
}

void quit(PtyScreen& s) {
  s.pressAlt('x');
  EXPECT_EQ(s.waitExit(), 0);
  s.pump(100);
}

// xterm-256color can change its colours: entries 16..31 become the sixteen
// VGA colours, so the menu bar's light grey is 170, 170, 170 and not the
// terminal's own colour 7; at the end the terminal's palette is put back.
TEST(ScreenColoursE2E, A256ColourTerminalGetsTheExactVgaValues) {
  auto s = startAtMenuBar();
  ASSERT_TRUE(s);
  const std::string& out = s->output();
  EXPECT_NE(out.find("\x1b]4;23;rgb:AA/AA/AA\x1b\\"), std::string::npos) << "light grey";
  EXPECT_NE(out.find("\x1b]4;17;rgb:00/00/AA\x1b\\"), std::string::npos) << "blue";
  EXPECT_NE(out.find("\x1b]4;30;rgb:FF/FF/55\x1b\\"), std::string::npos) << "yellow";
  EXPECT_NE(out.find("\x1b]4;22;rgb:AA/55/00\x1b\\"), std::string::npos) << "brown";
  // The menu bar: black on light grey; the desktop: blue ░ on light grey.
  EXPECT_EQ(s->cell(0, 79).bg, 16 + 7);
  EXPECT_EQ(s->cell(0, 79).fg, 16 + 0);
  EXPECT_EQ(s->cell(12, 40).ch, U'░');
  EXPECT_EQ(s->cell(12, 40).fg, 16 + 1);
  EXPECT_EQ(s->cell(12, 40).bg, 16 + 7);
  quit(*s);
  EXPECT_NE(s->output().rfind("\x1b]104\x07"), std::string::npos) << "the palette is reset";
}

// xterm's default colours, by ANSI number, as relative luminances.
double xtermLuminance(int ansi) {
  auto linear = [](std::uint32_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  const std::uint32_t c = kXtermColours[ansi & 15];
  return 0.2126 * linear(c >> 16) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}

// The contrast of a cell's text in a default xterm; an 8-colour terminal
// shows a bold low colour as its bright one.
double xtermContrast(const ScreenCell& cell) {
  const int fg = cell.fg + (cell.bold && cell.fg < 8 ? 8 : 0);
  const double a = xtermLuminance(fg);
  const double b = xtermLuminance(cell.bg);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A plain "xterm" (8 colours, no colour changes in its description) that
// answers no colour query keeps its own colours; every text on the screen
// still reads, the focused white label on the grey dialog included, which
// would be #ffffff on #e5e5e5 as it stands.
TEST(ScreenColoursE2E, ASilentEightColourTerminalKeepsItsColoursAndEveryTextReads) {
  auto s = startAtMenuBar("xterm");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->output().find("rgb:"), std::string::npos) << "no colour was set";
  EXPECT_EQ(s->cell(0, 79).bg, 7);
  EXPECT_EQ(s->cell(12, 40).fg, 4);  // ANSI blue
  s->press(Key::F2);
  ASSERT_TRUE(s->waitFor(kSpecTitle));
  s->settle();
  int cells = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const ScreenCell cell = s->cell(r, c);
      if (cell.ch == U' ' || cell.ch == U'░' || cell.fg < 0 || cell.bg < 0) continue;
      ++cells;
      // The faintest pair the VGA itself shows is the close mark's light
      // green on grey, 1.75; the terminal may fall 5 % short of a pair.
      EXPECT_GE(xtermContrast(cell), 0.95 * 1.75) << r << "," << c << ": " << s->row(r);
    }
  }
  EXPECT_GT(cells, 300);
  s->press(Key::Escape);
  ASSERT_TRUE(s->waitGone(kSpecTitle));
  quit(*s);
}

// The same terminal answering the colour query (as xterm does) is given the
// VGA's values for its sixteen ANSI colours, and gets its own back when the
// program stops (Ctrl-Z) and ends; a continue sets them again.
TEST(ScreenColoursE2E, AnEightColourTerminalThatAnswersGetsTheVgaValues) {
  auto s = startAtMenuBar("xterm", true);
  ASSERT_TRUE(s);
  const std::string& out = s->output();
  EXPECT_NE(out.find("\x1b]4;1;?"), std::string::npos) << "asked";
  EXPECT_NE(out.find("\x1b]4;7;rgb:AA/AA/AA\x1b\\"), std::string::npos) << "light grey";
  EXPECT_NE(out.find("\x1b]4;4;rgb:00/00/AA\x1b\\"), std::string::npos) << "blue";
  EXPECT_NE(out.find("\x1b]4;3;rgb:AA/55/00\x1b\\"), std::string::npos) << "brown";
  EXPECT_NE(out.find("\x1b]4;15;rgb:FF/FF/FF\x1b\\"), std::string::npos) << "white";
  EXPECT_EQ(s->cell(0, 79).bg, 7);  // the menu bar: ANSI 7, now #aaaaaa

  s->signal(SIGTSTP);
  s->settle(300);
  const std::size_t stopped = s->output().size();
  EXPECT_NE(s->output().find("\x1b]104\x07"), std::string::npos) << "reset while stopped";
  s->signal(SIGCONT);
  s->settle(300);
  ASSERT_TRUE(s->running());
  EXPECT_NE(s->output().find("\x1b]4;7;rgb:AA/AA/AA\x1b\\", stopped), std::string::npos);
  const std::size_t continued = s->output().size();
  quit(*s);
  EXPECT_NE(s->output().find("\x1b]104\x07", continued), std::string::npos) << "reset at the end";
}

// The Linux console shows the VGA's colours already and would print a
// colour query it does not know: it is not asked, and keeps every colour.
TEST(ScreenColoursE2E, TheLinuxConsoleIsNotAskedAboutItsColours) {
  auto s = startAtMenuBar("linux", true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->output().find("\x1b]4;"), std::string::npos);
  EXPECT_EQ(s->cell(0, 79).bg, 7);
  quit(*s);
}

// Killed by a signal, it puts the terminal's colours back as well.
TEST(ScreenColoursE2E, AFatalSignalPutsTheEightColourTerminalsColoursBack) {
  auto s = startAtMenuBar("xterm", true);
  ASSERT_TRUE(s);
  const std::size_t before = s->output().size();
  s->signal(SIGTERM);
  s->waitExit();
  s->pump(100);
  EXPECT_NE(s->output().find("\x1b]104\x07", before), std::string::npos);
}

// 120 × 40: the screen sits in the middle, 20 columns and 7 rows in, the
// margin is desktop pattern, and the mouse still hits what it points at.
TEST(ScreenColoursE2E, ALargerTerminalCentresTheScreenInTheDesktopPattern) {
  std::vector<std::u32string> layout;
  {
    auto plain = startAtMenuBar();
    ASSERT_TRUE(plain);
    for (int r = 0; r < 25; ++r) layout.push_back(plain->row32(r));
    quit(*plain);
  }
  auto s = startIn(40, 120);
  constexpr int kLeft = 20;
  constexpr int kTop = 7;
  ASSERT_TRUE(s->waitForRow(kTop, "Выход")) << s->text();
  s->settle();
  // The same screen as in an 80 × 25 terminal, shifted.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(s->row32(kTop + r).substr(kLeft, 80), layout[r]) << r;
  for (auto [r, c] : {std::pair{0, 0},
                      {kTop, kLeft - 1},
                      {kTop, kLeft + 80},
                      {39, 119},
                      {kTop + 25, 60},
                      {kTop - 1, 60}}) {
    EXPECT_EQ(s->cell(r, c).ch, U'░') << r << "," << c;
    EXPECT_EQ(s->cell(r, c).bg, 16 + 7) << r << "," << c;
  }
  // A click in the margin does nothing; a click on "Данные" opens the dialog.
  click(*s, At{5, 3});
  s->settle();
  EXPECT_EQ(s->text().find(kSpecTitle), std::string::npos);
  const int data = static_cast<int>(s->row32(kTop).find(U"нные"));  // "Д~a~нные", a Latin a
  click(*s, At{data + 1, kTop});
  ASSERT_TRUE(s->waitFor(kSpecTitle)) << s->text();
  EXPECT_NE(s->row(kTop + 1).find(kSpecTitle), std::string::npos) << s->text();
  s->press(Key::Escape);
  ASSERT_TRUE(s->waitGone(kSpecTitle));
  quit(*s);
}

}  // namespace
}  // namespace iir::test

namespace iir::test {
namespace {

// Suspended with Ctrl-Z (SIGTSTP) and continued: the terminal got its own
// palette back meanwhile, and the program sets the VGA values again.
TEST(ScreenColoursE2E, ThePaletteComesBackAfterASuspension) {
  auto s = startAtMenuBar();
  ASSERT_TRUE(s);
  s->signal(SIGTSTP);
  s->settle(300);
  const std::size_t stopped = s->output().size();
  EXPECT_NE(s->output().find("\x1b]104\x07"), std::string::npos) << "reset while stopped";
  s->signal(SIGCONT);
  s->settle(300);
  ASSERT_TRUE(s->running());
  EXPECT_NE(s->output().find("\x1b]4;23;rgb:AA/AA/AA\x1b\\", stopped), std::string::npos);
  EXPECT_EQ(s->cell(0, 79).bg, 16 + 7);
  quit(*s);
}

}  // namespace
}  // namespace iir::test
