// Groups, focus, modal dialogs and the event queue, driven through the
// in-memory screen.
#include <gtest/gtest.h>

#include "tui/controls.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"
#include "tui/window.hpp"

namespace iir::tui {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    auto s = std::make_unique<MemoryScreen>(80, 25);
    screen = s.get();
    program = std::make_unique<Program>(std::move(s));
  }
  MemoryScreen* screen;
  std::unique_ptr<Program> program;
};

struct Form {
  std::unique_ptr<Dialog> dialog;
  InputLine* first;
  InputLine* second;
  RadioButtons* radio;
  Button* cancel;
  Button* ok;
};

Form makeForm() {
  Form f;
  f.dialog = std::make_unique<Dialog>(Rect{0, 0, 60, 15}, "Форма");
  f.first = f.dialog->insert(std::make_unique<InputLine>(Rect{20, 2, 31, 3}, 10));
  f.dialog->insert(std::make_unique<Label>(Rect{2, 2, 20, 3}, "~п~ервое", f.first));
  f.second = f.dialog->insert(std::make_unique<InputLine>(Rect{20, 4, 31, 5}, 10));
  f.cancel = f.dialog->insert(std::make_unique<Button>(Rect{10, 10, 20, 12}, "~М~еню", cmCancel));
  f.ok = f.dialog->insert(std::make_unique<Button>(Rect{30, 10, 40, 12}, "O~k~", cmOK, bfDefault));
  f.radio = f.dialog->insert(std::make_unique<RadioButtons>(
      Rect{2, 6, 30, 9}, std::vector<std::string>{"~а~льфа", "~б~ета", "~в~ета"}));
  return f;
}

// Ins switches the mode of every input line of the program at once; a line
// standing alone keeps a mode of its own.
TEST_F(ProgramTest, OverwriteModeIsTheProgramsAndSharedByItsInputLines) {
  Form f = makeForm();
  program->desktop().insertBorrowed(*f.dialog);
  EXPECT_FALSE(f.second->overwriteMode());
  Event ins = Event::keyDown(kbIns);
  f.first->handleEvent(ins);
  EXPECT_TRUE(program->overwriteMode());
  EXPECT_TRUE(f.second->overwriteMode());
  f.second->setText("abc");
  f.second->setCursorPos(0);
  Event x = Event::keyDown(U'x');
  f.second->handleEvent(x);
  EXPECT_EQ(f.second->text(), "xbc");
  program->desktop().remove(f.dialog.get());

  Form alone = makeForm();
  EXPECT_FALSE(alone.first->overwriteMode());
}

TEST_F(ProgramTest, TheLastSelectableControlInsertedHasTheFocusAndTabWalksInsertionOrder) {
  Form f = makeForm();
  std::vector<View*> seen;
  auto record = [&] { seen.push_back(f.dialog->current()); };
  screen->feedProbe(record);
  for (int i = 0; i < 5; ++i) {
    screen->feedKey(kbTab);
    screen->feedProbe(record);
  }
  screen->feedKey(kbShiftTab);
  screen->feedProbe(record);
  screen->feedKey(kbEsc);
  EXPECT_EQ(program->execView(*f.dialog), cmCancel);
  const std::vector<View*> expected = {f.radio, f.first, f.second, f.cancel, f.ok, f.radio, f.ok};
  EXPECT_EQ(seen, expected);
}

TEST_F(ProgramTest, TabSkipsHiddenControlsAndHidingTheFocusedOneMovesTheFocusOn) {
  Form f = makeForm();
  f.second->hide();
  f.first->focus();
  ASSERT_EQ(f.dialog->current(), f.first);
  f.dialog->focusNext(true);
  EXPECT_EQ(f.dialog->current(), f.cancel);
  f.cancel->hide();
  EXPECT_EQ(f.dialog->current(), f.ok);
}

TEST_F(ProgramTest, EnterPressesTheDefaultButtonAndTheCommandPassesThroughGetEvent) {
  // A dialog that sees every event it fetches, as the specification
  // dialog's check does.
  struct Watching : Dialog {
    using Dialog::Dialog;
    std::vector<Command> commands;
    void getEvent(Event& e) override {
      Dialog::getEvent(e);
      if (e.what == evCommand) commands.push_back(e.command);
    }
  };
  Watching d(Rect{0, 0, 40, 10}, "x");
  d.insert(std::make_unique<Button>(Rect{2, 2, 12, 4}, "~М~еню", cmCancel));
  d.insert(std::make_unique<Button>(Rect{20, 2, 30, 4}, "Ра~с~чет", cmOK, bfDefault));
  d.insert(std::make_unique<InputLine>(Rect{2, 6, 20, 7}, 10));
  screen->feedKey(kbEnter);
  EXPECT_EQ(program->execView(d), cmOK);
  EXPECT_EQ(d.commands, std::vector<Command>{cmOK});
}

TEST_F(ProgramTest, ADialogEndsOnlyWithACommandItsGetEventLetsThrough) {
  struct Refusing : Dialog {
    using Dialog::Dialog;
    int refused = 0;
    void getEvent(Event& e) override {
      Dialog::getEvent(e);
      if (e.isCommand(cmOK) && refused++ == 0) e.clear();
    }
  };
  Refusing d(Rect{0, 0, 40, 10}, "x");
  d.insert(std::make_unique<Button>(Rect{20, 2, 30, 4}, "OK", cmOK, bfDefault));
  screen->feedKeys({kbEnter, kbEnter});
  EXPECT_EQ(program->execView(d), cmOK);
  EXPECT_EQ(d.refused, 2);
  EXPECT_TRUE(screen->scriptDone());
}

TEST_F(ProgramTest, HotLettersPressButtonsAndFocusLabelledControls) {
  Form f = makeForm();
  // Alt+п focuses the labelled field; the plain letter п then types into it.
  screen->feedKey(altKey(U'п'));
  screen->feedKey(U'п');
  screen->feedProbe([&] {
    EXPECT_EQ(f.dialog->current(), f.first);
    EXPECT_EQ(f.first->text(), "п");
  });
  // Alt+М presses "Меню" (cancel) whatever has the focus.
  screen->feedKey(altKey(U'М'));
  EXPECT_EQ(program->execView(*f.dialog), cmCancel);
}

TEST_F(ProgramTest, DisabledCommandsDeadenTheirButtons) {
  Form f = makeForm();
  program->disableCommand(cmOK);
  screen->feedKey(kbEnter);  // the default button's command is disabled: nothing
  screen->feedProbe([&] { EXPECT_FALSE(program->hasPendingEvent()); });
  screen->feedKey(kbEsc);
  EXPECT_EQ(program->execView(*f.dialog), cmCancel);
}

TEST_F(ProgramTest, CloseMarkCancelsAModalWindow) {
  Window w(Rect{5, 2, 45, 12}, "Окно");
  // The close mark sits at columns 2..4 of the frame; the window is on the
  // desktop, one row below the screen's top.
  screen->feedClick({5 + 3, 1 + 2});
  EXPECT_EQ(program->execView(w), cmCancel);
}

TEST_F(ProgramTest, APendingEventReplacesTheOneBefore) {
  program->putEvent(Event::commandEvent(100));
  program->putEvent(Event::commandEvent(101));
  Event e;
  program->getEvent(e);
  EXPECT_TRUE(e.isCommand(101));
  // Then one idle poll, which does not wait for input.
  program->getEvent(e);
  EXPECT_EQ(e.what, evNothing);
}

TEST_F(ProgramTest, ExecViewPutsTheFocusBackAndRemovesTheView) {
  Form f = makeForm();
  const auto before = program->desktop().children().size();
  screen->feedKey(kbEsc);
  program->execView(*f.dialog);
  EXPECT_EQ(program->desktop().children().size(), before);
  EXPECT_EQ(f.dialog->owner(), nullptr);
}

// Each program keeps its own queue, modal stack and command set: a dialog's
// button puts its command in its own program, also while (and after) another
// program exists.
TEST_F(ProgramTest, TwoProgramsDoNotDisturbEachOther) {
  auto otherScreen = std::make_unique<MemoryScreen>(80, 25);
  MemoryScreen& other = *otherScreen;
  auto second = std::make_unique<Program>(std::move(otherScreen));
  second->disableCommand(cmOK);

  Form f = makeForm();
  screen->feedProbe([&] {
    EXPECT_EQ(program->topView(), f.dialog.get());
    EXPECT_EQ(second->topView(), second.get());
  });
  screen->feedKey(kbEnter);
  EXPECT_EQ(program->execView(*f.dialog), cmOK);
  EXPECT_FALSE(second->hasPendingEvent());

  Form g = makeForm();
  other.feedKey(kbEnter);  // the default button is dead where cmOK is disabled
  other.feedKey(kbEsc);
  EXPECT_EQ(second->execView(*g.dialog), cmCancel);
  EXPECT_TRUE(other.scriptDone());

  second.reset();
  screen->feedKey(kbEnter);
  EXPECT_EQ(program->execView(*f.dialog), cmOK);
  EXPECT_EQ(program->topView(), program.get());
}

TEST_F(ProgramTest, RunningOutOfScriptedInputThrowsInsteadOfHanging) {
  Form f = makeForm();
  EXPECT_THROW(program->execView(*f.dialog), MemoryScreen::ScriptExhausted);
  EXPECT_EQ(program->topView(), program.get());
}

TEST_F(ProgramTest, ATooSmallTerminalShowsAMessageUntilItGrows) {
  screen->feedResize(60, 20);
  screen->feedKey(U'a');  // typed while too small: ignored
  screen->feedProbe([&] {
    EXPECT_NE(screen->cells().rowText(10).find("80×25"), std::string::npos);
    EXPECT_EQ(screen->cells().width(), 60);
  });
  screen->feedResize(100, 30);
  screen->feedKey(U'b');
  Event e;
  do program->getEvent(e);
  while (e.what == evNothing);
  EXPECT_EQ(e.key, U'b');
  // The layout stays at the top left; the rest is desktop pattern.
  EXPECT_EQ(screen->cell(90, 28).ch, kLightShade);
  EXPECT_EQ(screen->cell(10, 5).ch, kLightShade);
}

TEST_F(ProgramTest, SuspendedScreenIsNotDrawnAndResumeRepaintsIt) {
  program->suspendScreen();
  const int flushes = screen->flushCount();
  screen->feedKey(U'z');
  EXPECT_EQ(program->readKey(), U'z');
  EXPECT_EQ(screen->flushCount(), flushes);
  program->resumeScreen();
  EXPECT_GT(screen->flushCount(), flushes);
  EXPECT_EQ(screen->cell(0, 1).ch, kLightShade);
}

TEST_F(ProgramTest, KeyWaitingKeepsTheKeyForTheNextRead) {
  EXPECT_FALSE(program->keyWaiting());
  screen->feedKey(kbF5);
  EXPECT_TRUE(program->keyWaiting());
  EXPECT_EQ(program->readKey(), kbF5);
}

}  // namespace
}  // namespace iir::tui
