// The full-screen program's colours and placement in real terminals: the
// sixteen colours with their exact VGA values where the terminal can show
// them, and the 80 × 25 screen centred in a larger terminal.
#include <gtest/gtest.h>

#include <csignal>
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

void quit(PtyScreen& s) {
  s.pressAlt('x');
  EXPECT_EQ(s.waitExit(), 0);
  s.pump(100);
}

// xterm-256color can change its colours: entries 16..31 become the sixteen
// VGA colours, so the menu bar's light grey is 170, 170, 170 and not the
// terminal's own colour 7; at the end the terminal's palette is put back.
TEST(ScreenColoursE2E, A256ColourTerminalGetsTheExactVgaValues) {
  auto s = startIn(25, 80);
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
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

// A terminal described with 8 colours that cannot be changed (a plain
// "xterm") keeps the 16-colour form: its own colours, bold for the bright.
TEST(ScreenColoursE2E, AnEightColourTerminalKeepsItsOwnColours) {
  auto s = startIn(25, 80, {"TERM=xterm"});
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
  EXPECT_EQ(s->output().find("\x1b]4;"), std::string::npos);
  EXPECT_EQ(s->cell(0, 79).bg, 7);
  EXPECT_EQ(s->cell(12, 40).fg, 4);  // ANSI blue
  quit(*s);
}

// 120 × 40: the screen sits in the middle, 20 columns and 7 rows in, the
// margin is desktop pattern, and the mouse still hits what it points at.
TEST(ScreenColoursE2E, ALargerTerminalCentresTheScreenInTheDesktopPattern) {
  std::vector<std::u32string> layout;
  {
    auto plain = startIn(25, 80);
    ASSERT_TRUE(plain->waitForRow(0, "Выход"));
    plain->settle();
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
  auto s = startIn(25, 80);
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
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
