// The pseudo-terminal harness itself: what a shell prints lands on the
// screen, keys arrive encoded, exit codes and signals come back.
#include <gtest/gtest.h>
#include <signal.h>

#include "pty_screen.hpp"

using iir::test::Key;
using iir::test::PtyScreen;

TEST(PtyHarness, ShowsUtf8TextAtItsPosition) {
  PtyScreen s({"/bin/sh", "-c", "printf '\\033[3;5HКорвантел'; sleep 5"}, 25, 80);
  ASSERT_TRUE(s.waitFor("Корвантел"));
  EXPECT_EQ(s.row(2).substr(0, 4), "    ");
  EXPECT_EQ(s.cell(2, 4).ch, U'К');
}

TEST(PtyHarness, KeysReachTheProgramAndExitCodeComesBack) {
  PtyScreen s({"/bin/sh", "-c", "stty raw -echo; x=$(dd bs=3 count=1 2>/dev/null | od -An -c | tr -d ' '); "
                                "printf '[%s]' \"$x\"; sleep 0.3; exit 7"});
  s.pump(200);
  s.press(Key::F2);  // xterm: ESC O Q
  ASSERT_TRUE(s.waitFor("[033OQ]"));
  EXPECT_EQ(s.waitExit(), 7);
}

TEST(PtyHarness, ReportsDeathBySignal) {
  PtyScreen s({"/bin/sh", "-c", "sleep 10"});
  s.pump(100);
  s.signal(SIGTERM);
  EXPECT_EQ(s.waitExit(), 128 + SIGTERM);
}
