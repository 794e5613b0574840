// The menu bar's modal run and the status line, through the program loop.
#include "tui/menus.hpp"

#include <gtest/gtest.h>

#include "support/screen_test.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::tui {
namespace {

constexpr Command kOpen = 200, kSave = 201, kRun = 202;

class MenuTest : public iir::testing::ScreenTest {
 protected:
  // File holds open, a separator and save with help contexts 11 and 12; the status line shows the
  // definition whose range holds the current help context: 0 to 9, 11 or 12.
  void SetUp() override {
    ScreenTest::SetUp();
    Menu file{{
        MenuItem::item("~o~pen", kOpen, kbF3, 11, "F3"),
        MenuItem::separator(),
        MenuItem::item("~s~ave", kSave, kbF4, 12, "F4"),
    }};
    bar = program_->insert(std::make_unique<MenuBar>(
        Rect{0, 0, 80, 1}, Menu{{MenuItem::sub("~F~ile", 1, std::move(file)),
                                 MenuItem::item("~R~un", kRun, kbF9, 2, "F9")}}));
    program_->setStatusLine(std::make_unique<StatusLine>(
        Rect{0, 24, 80, 25},
        std::vector<StatusDef>{{0, 9, {StatusItem::make("~F9~ Run", kbNoKey, kRun)}},
                               {11, 11, {StatusItem::make("Open a file")}},
                               {12, 12, {StatusItem::make("~Esc~ Back", kbEsc, cmCancel)}}}));
  }
  // Keys and probes fed before the call are consumed by execute, which returns the chosen command
  // or 0 when the menu closes with none, as the Esc and click tests show.
  Command runMenu(int start = -1, bool drop = false) { return bar->execute(start, drop); }

  MenuBar* bar = nullptr;
};

// kSave is disabled, so F4 does nothing and the bar stays active; F3 reaches open inside the
// closed File box and ends the run with kOpen.
TEST_F(MenuTest, FunctionKeysChooseFromAnywhereUnlessDisabled) {
  program_->disableCommand(kSave);
  screen_->feedKey(kbF4);  // disabled: nothing, the menu stays
  screen_->feedProbe([&] { EXPECT_TRUE(bar->active()); });
  screen_->feedKey(kbF3);
  EXPECT_EQ(runMenu(), kOpen);
  EXPECT_FALSE(bar->active());
}

// Enter on File opens its box; the first Esc closes only the box, the second leaves the bar and
// execute returns 0.
TEST_F(MenuTest, EscClosesASubmenuFirstThenTheBar) {
  screen_->feedKey(kbEnter);  // opens File
  screen_->feedProbe([&] { EXPECT_NE(bar->openBox(), nullptr); });
  screen_->feedKey(kbEsc);
  screen_->feedProbe([&] {
    EXPECT_EQ(bar->openBox(), nullptr);
    EXPECT_TRUE(bar->active());
  });
  screen_->feedKey(kbEsc);
  EXPECT_EQ(runMenu(0), 0);
}

// save sits on screen row 4, two items below open with the separator between; Enter on it does
// nothing, and the letter o then chooses open.
TEST_F(MenuTest, DownSkipsSeparatorsAndDisabledItemsAreShownButCannotBeChosen) {
  program_->disableCommand(kSave);
  screen_->feedKey(kbDown);
  screen_->feedProbe([&] {
    ASSERT_NE(bar->openBox(), nullptr);
    EXPECT_EQ(bar->openBox()->current(), 2);  // "save", past the separator
    // Dimmed: dark grey on the highlight colour.
    EXPECT_EQ(screen_->cell(4, 4).attr, colors::kMenuSelectedDisabled);
    EXPECT_EQ(screen_->cells().rowChars(4).substr(1, 14), U"│  save  F4  │");
  });
  screen_->feedKey(kbEnter);  // disabled: nothing
  screen_->feedKey(U'o');     // hot letter of "open"
  EXPECT_EQ(runMenu(0, true), kOpen);
}

// Alt+F opens File from the Run entry; a click at (60, 15), outside bar and box, closes the menu
// with no command.
TEST_F(MenuTest, AltLetterOpensTheEntryAndAClickOutsideClosesTheMenu) {
  screen_->feedKey(altKey(U'f'));
  screen_->feedProbe([&] { EXPECT_NE(bar->openBox(), nullptr); });
  screen_->feedClick({60, 15});
  EXPECT_EQ(runMenu(1), 0);
}

// The status line follows the help context of the highlighted item: File's 1 falls in 0 to 9, and
// open's 11 has its own definition.
TEST_F(MenuTest, TheStatusLineFollowsTheHighlightedItem) {
  screen_->feedProbe([&] { EXPECT_EQ(screen_->rowText(24).substr(0, 8), " F9 Run "); });
  screen_->feedKey(kbDown);
  screen_->feedProbe([&] { EXPECT_EQ(screen_->rowText(24).substr(0, 13), " Open a file "); });
  screen_->feedKey(kbF9);
  EXPECT_EQ(runMenu(0), kRun);
}

// Right then Enter choose Run; the cmMenu command runs the menu inside handleEvent, clears the
// event and puts kRun on the program's queue for getEvent to return.
TEST_F(MenuTest, MenuCommandOnTheBarRunsTheMenuAndQueuesTheChoice) {
  screen_->feedKey(kbRight);
  screen_->feedKey(kbEnter);
  Event e = Event::commandEvent(cmMenu);
  bar->handleEvent(e);
  EXPECT_EQ(e.what, evNothing);
  EXPECT_EQ(bar->lastChoice(), kRun);
  Event next;
  program_->getEvent(next);
  EXPECT_TRUE(next.isCommand(kRun));
}

using StatusLineTest = iir::testing::ScreenTest;

// Only the definition chosen by update takes keys: at 12 Esc becomes cmCancel while F9 stays a
// key; at 5 the F9 item is shown but kRun is disabled, so F9 stays a key and the item is drawn in
// the disabled colour.
TEST_F(StatusLineTest, AKeyOfTheShownDefinitionBecomesItsCommandIfEnabled) {
  StatusLine& line = *program_->insert(std::make_unique<StatusLine>(
      Rect{0, 24, 80, 25},
      std::vector<StatusDef>{{0, 9, {StatusItem::make("~F9~ Run", kbF9, kRun)}},
                             {12, 12, {StatusItem::make("~Esc~ Back", kbEsc, cmCancel)}}}));
  line.update(12);
  Event esc = Event::keyDown(kbEsc);
  line.handleEvent(esc);
  EXPECT_TRUE(esc.isCommand(cmCancel));
  Event f9 = Event::keyDown(kbF9);
  line.handleEvent(f9);  // not in the shown definition
  EXPECT_TRUE(f9.isKey(kbF9));
  line.update(5);
  program_->disableCommand(kRun);
  Event f9b = Event::keyDown(kbF9);
  line.handleEvent(f9b);
  EXPECT_TRUE(f9b.isKey(kbF9));
  const CellBuffer b = renderView(line);
  EXPECT_EQ(b.at(1, 0).attr, colors::kStatusDisabled);
}

}  // namespace
}  // namespace iir::tui
