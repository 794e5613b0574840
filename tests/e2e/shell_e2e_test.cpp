// The shell end to end: the real program in an 80 × 25 pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pty_screen.hpp"

namespace {

using iir::test::binaryPath;
using iir::test::Key;
using iir::test::PtyScreen;

constexpr int kStatusRow = 24;
// The dimmed colour: dark grey, which a 256-colour terminal that can change
// its colours (the test terminal) shows as palette entry 16 + 8, redefined
// to the VGA's 85, 85, 85.
constexpr int kDarkGray = 16 + 8;

bool has(const std::string& row, const std::string& text) {
  return row.find(text) != std::string::npos;
}

std::unique_ptr<PtyScreen> start(int rows = 25, int cols = 80) {
  auto s = std::make_unique<PtyScreen>(
      std::vector<std::string>{binaryPath(), "--printer", "/dev/null"}, rows, cols);
  return s;
}

void quit(PtyScreen& s) {
  s.pressAlt('x');
  EXPECT_EQ(s.waitExit(), 0);
  // The terminal is back to normal: main screen, cursor shown.
  s.pump(50);
  EXPECT_FALSE(s.altScreen());
  EXPECT_TRUE(s.cursorVisible());
}

// Column of a UTF-8 text in a row, in cells.
int columnOf(const PtyScreen& s, int row, const std::u32string& text) {
  const auto at = s.row32(row).find(text);
  return at == std::u32string::npos ? -1 : static_cast<int>(at);
}

TEST(ShellE2E, StartsWithTheMenuBarOpenQuicklyAndResultItemsDimmed) {
  const auto t0 = std::chrono::steady_clock::now();
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход", 5000));
  ASSERT_TRUE(s->waitForRow(kStatusRow, "Alt-X Выход", 5000));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::printf("start-up to the first full screen: %lld ms\n", static_cast<long long>(ms));
  EXPECT_LT(ms, 2000);
  s->settle();

  EXPECT_TRUE(has(s->row(0), "Cправка"));
  EXPECT_TRUE(s->altScreen());
  // "F3 Режим" is dimmed on the status line, "F2 Данные" is not.
  const int f3 = columnOf(*s, kStatusRow, U"F3 Режим");
  const int f2 = columnOf(*s, kStatusRow, U"F2 Данные");
  ASSERT_GE(f3, 0);
  ASSERT_GE(f2, 0);
  EXPECT_EQ(s->cell(kStatusRow, f3 + 3).fg, kDarkGray);
  EXPECT_NE(s->cell(kStatusRow, f2 + 3).fg, kDarkGray);
  // The background word is there, in medium shade.
  EXPECT_TRUE(has(s->row(8), "▒"));

  // F3..F9 do nothing before a design.
  const std::string before = s->text();
  for (Key k : {Key::F3, Key::F4, Key::F5, Key::F6, Key::F7, Key::F8, Key::F9}) s->press(k);
  s->settle();
  EXPECT_EQ(s->text(), before);

  // The result menu: all seven entries dimmed.
  s->pressAlt('p');
  ASSERT_TRUE(s->waitFor("коэф-ты ПЗУ"));
  s->settle();
  for (const char32_t* item :
       {U"режим", U"амплитудно-частотная хар-ка", U"переходная хар-ка", U"импульсная хар-ка",
        U"параметры фильтра", U"коэф-ты передаточной функции", U"коэф-ты ПЗУ"}) {
    bool found = false;
    for (int r = 1; r < 13 && !found; ++r) {
      const int c = columnOf(*s, r, item);
      if (c < 0) continue;
      found = true;
      EXPECT_EQ(s->cell(r, c + 1).fg, kDarkGray) << r;
    }
    EXPECT_TRUE(found);
  }
  quit(*s);
}

TEST(ShellE2E, EscKeepsTheMenuBarOpen) {
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->press(Key::Escape);
  s->press(Key::Escape);
  s->settle();
  // Still in the menu: Enter drops the highlighted "Справка" entry.
  s->press(Key::Enter);
  ASSERT_TRUE(s->waitFor("вторское право"));
  EXPECT_TRUE(s->waitForRow(kStatusRow, "Описание возможностей программы"));
  quit(*s);
}

// xterm's default 8-bit meta sends Alt-X as the byte 0xF8, which a UTF-8
// xterm delivers as ø: it quits as the ESC-prefixed form does.
TEST(ShellE2E, AltXFromXtermsEightBitMetaQuits) {
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
  s->sendRaw("\xc3\xb8");
  EXPECT_EQ(s->waitExit(), 0);
}

TEST(ShellE2E, HelpAndAboutOpenAndCloseWithEsc) {
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->press(Key::F1);
  ASSERT_TRUE(s->waitForRow(1, "Справка"));
  EXPECT_TRUE(s->waitForRow(2, "Данная программа предназначена для расчета цифровых фильтров"));
  EXPECT_TRUE(s->waitForRow(kStatusRow, "Для продолжения нажмите Esc"));
  s->press(Key::Escape);
  ASSERT_TRUE(s->waitGone("Данная программа"));

  s->pressAlt('c');
  ASSERT_TRUE(s->waitFor("вторское право"));
  s->type("a");
  ASSERT_TRUE(s->waitFor("Авторское право"));
  EXPECT_TRUE(s->waitFor("РАСЧЕТ РЕКУРСИВНЫХ ЦИФРОВЫХ ФИЛЬТРОВ"));
  s->press(Key::Escape);
  ASSERT_TRUE(s->waitGone("РАСЧЕТ РЕКУРСИВНЫХ"));
  EXPECT_TRUE(s->waitForRow(kStatusRow, "F2 Данные"));
  quit(*s);
}

TEST(ShellE2E, TheMouseChoosesFromTheBarAndItsMenus) {
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
  // SGR reports, 1-based: a click on "Справка" drops its menu, a click on
  // "справка" in it opens the help window.
  const int bar = columnOf(*s, 0, U"Cправка") + 1;
  s->sendRaw("\x1b[<0;" + std::to_string(bar) + ";1M\x1b[<0;" + std::to_string(bar) + ";1m");
  ASSERT_TRUE(s->waitFor("вторское право"));
  s->settle();
  int itemRow = -1;
  for (int r = 1; r < 6 && itemRow < 0; ++r)
    if (columnOf(*s, r, U"cправка") >= 0) itemRow = r;
  ASSERT_GE(itemRow, 0);
  const int item = columnOf(*s, itemRow, U"cправка") + 1;
  s->sendRaw("\x1b[<0;" + std::to_string(item) + ";" + std::to_string(itemRow + 1) + "M");
  ASSERT_TRUE(s->waitFor("Данная программа"));
  // The close mark of the frame closes it.
  s->sendRaw("\x1b[<0;4;2M\x1b[<0;4;2m");
  ASSERT_TRUE(s->waitGone("Данная программа"));
  quit(*s);
}

TEST(ShellE2E, TerminationBySignalRestoresTheTerminal) {
  auto s = start();
  ASSERT_TRUE(s->waitForRow(0, "Выход"));
  s->settle();
  ASSERT_TRUE(s->altScreen());
  s->signal(SIGTERM);
  EXPECT_EQ(s->waitExit(), 128 + SIGTERM);
  s->pump(50);
  EXPECT_FALSE(s->altScreen());
  EXPECT_TRUE(s->cursorVisible());
}

TEST(ShellE2E, ASmallTerminalAsksForMoreRoomUntilResized) {
  auto s = start(20, 60);
  ASSERT_TRUE(s->waitFor("80×25"));
  s->press(Key::F1);  // ignored while too small
  s->settle();
  s->resize(30, 100);
  // The layout is centred, 10 columns and 2 rows in; the margin around it
  // is desktop pattern.
  ASSERT_TRUE(s->waitForRow(2, "Выход"));
  s->settle();
  EXPECT_FALSE(has(s->text(), "Справка "));
  EXPECT_EQ(s->cell(28, 95).ch, U'░');
  EXPECT_EQ(s->cell(0, 0).ch, U'░');
  EXPECT_EQ(s->cell(2, 9).ch, U'░');
  EXPECT_TRUE(has(s->row(2 + 24), "F2 Данные"));
  quit(*s);
}

}  // namespace
