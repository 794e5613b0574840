// Drawing and editing of the controls.
#include "tui/controls.hpp"

#include <gtest/gtest.h>

#include "tui/program.hpp"
#include "tui/text.hpp"
#include "tui/window.hpp"

namespace iir::tui {
namespace {

std::string rowOf(const CellBuffer& b, int y) { return b.rowText(y); }

// In the text, CR starts a new line and a code 3 at a line's start centres that line in the view's
// width; rows past the text stay blank.
TEST(StaticText, CarriageReturnsBreakLinesAndCode3CentresThem) {
  Dialog owner(Rect{0, 0, 30, 10}, "");
  // The literal is split after the second code 3 so the hex escape stops there instead of taking
  // in the letters abcd.
  auto* t = owner.insert(std::make_unique<StaticText>(Rect{0, 0, 12, 4},
                                                      "  left\r\x03mid\r\x03"
                                                      "abcd"));
  const CellBuffer b = renderView(*t);
  EXPECT_EQ(rowOf(b, 0), "  left      ");
  EXPECT_EQ(rowOf(b, 1), "    mid     ");  // (12 − 3) / 2 = 4
  // (12 − 4) / 2 = 4 as well.
  EXPECT_EQ(rowOf(b, 2), "    abcd    ");
  EXPECT_EQ(rowOf(b, 3), "            ");
  // A StaticText inside a Dialog takes its colour from the gray dialog palette.
  EXPECT_EQ(b.at(0, 0).attr, Palette::grayDialog().staticText);
}

// Width 10: "one two three" would need 13 cells, so the first row breaks at the blank after "two"
// and "three four" fills the second row exactly.
TEST(StaticText, ALongLineBreaksAtItsLastBlankThatFits) {
  Dialog owner(Rect{0, 0, 30, 10}, "");
  auto* t = owner.insert(std::make_unique<StaticText>(Rect{0, 0, 10, 3}, "one two three four"));
  const CellBuffer b = renderView(*t);
  EXPECT_EQ(rowOf(b, 0), "one two   ");
  EXPECT_EQ(rowOf(b, 1), "three four");
}

class InputLineTest : public ::testing::Test {
 protected:
  // The field is 11 cells wide and holds at most 10 characters, the InputLine's second argument.
  InputLineTest() : dialog(Rect{0, 0, 40, 5}, "") {
    line = dialog.insert(std::make_unique<InputLine>(Rect{1, 1, 12, 2}, 10));
  }
  // Sends each key straight to the line's handleEvent, without the dialog or a program loop.
  void keys(std::initializer_list<KeyCode> ks) {
    for (KeyCode k : ks) {
      Event e = Event::keyDown(k);
      line->handleEvent(e);
    }
  }
  // Each character goes in as its own key code.
  void type(std::u32string_view s) {
    for (char32_t c : s) keys({c});
  }
  Dialog dialog;
  InputLine* line;
};

// Taking the focus selects the whole text, 0 to 3 here, so the first typed character replaces it
// and leaves no selection.
TEST_F(InputLineTest, TakingTheFocusSelectsAllSoTypingReplacesIt) {
  line->setText("0.2");
  line->focusChanged(true);
  EXPECT_EQ(line->selStart(), 0);
  EXPECT_EQ(line->selEnd(), 3);
  type(U"5");
  EXPECT_EQ(line->text(), "5");
  EXPECT_FALSE(line->hasSelection());
}

// From "abc" with the cursor at 3: Left then Back removes b; Home then Del removes a; Back at
// position 0 does nothing; жз goes in before c; End moves to 3, and two Shift+Left select "зc" for
// Back to delete.
TEST_F(InputLineTest, EditingKeys) {
  line->setText("abc");  // cursor at the end
  keys({kbLeft, kbBack});
  EXPECT_EQ(line->text(), "ac");
  keys({kbHome, kbDel});
  EXPECT_EQ(line->text(), "c");
  keys({kbHome, kbBack});  // nothing before the cursor
  EXPECT_EQ(line->text(), "c");
  EXPECT_EQ(line->cursorPos(), 0);
  type(U"жз");
  EXPECT_EQ(line->text(), "жзc");
  keys({kbEnd});
  EXPECT_EQ(line->cursorPos(), 3);
  keys({kbShiftLeft, kbShiftLeft, kbBack});
  EXPECT_EQ(line->text(), "ж");
}

// With 10 of 10 characters an insert is refused; Ins switches to overwrite so x replaces 0 at the
// cursor, and a selection is replaced even when the line is full.
TEST_F(InputLineTest, AFullLineTakesNoMoreInInsertModeButOverwriteAndSelectionReplace) {
  line->setText("0123456789");
  type(U"x");
  EXPECT_EQ(line->text(), "0123456789");
  keys({kbHome, kbIns});
  EXPECT_TRUE(line->overwriteMode());
  type(U"x");
  EXPECT_EQ(line->text(), "x123456789");
  keys({kbIns});
  line->selectAll(true);
  type(U"y");
  EXPECT_EQ(line->text(), "y");
}

TEST(InputLineScroll, AFieldAsWideAsItsTextShowsAllOfItWithTheCursorAfterIt) {
  // Four cells: two for the text between the arrow columns; with the cursor
  // after "63" the text must not scroll to "◄3".
  Dialog owner(Rect{0, 0, 20, 3}, "");
  auto* field = owner.insert(std::make_unique<InputLine>(Rect{0, 0, 4, 1}, 4));
  field->setText("63");
  field->focusChanged(true);
  // Not scrolled, the arrow columns stay blank around the text.
  EXPECT_EQ(renderView(*field).rowText(0), " 63 ");
  Event e = Event::keyDown(U'1');
  field->handleEvent(e);  // replaces the selection
  e = Event::keyDown(U'2');
  field->handleEvent(e);
  e = Event::keyDown(U'8');
  field->handleEvent(e);  // three characters no longer fit: now it scrolls
  EXPECT_EQ(field->text(), "128");
  // ◄ in the first column marks text hidden on the left, and 28 fills the two visible cells.
  EXPECT_EQ(renderView(*field).rowText(0), "\u25C428 ");
}

// Thirteen two-byte Cyrillic letters are cut to ten characters, twenty bytes in UTF-8.
TEST_F(InputLineTest, SetTextIsCutToTheCapacityInCharactersNotBytes) {
  line->setText("абвгдежзийклм");
  EXPECT_EQ(line->chars().size(), 10u);
  EXPECT_EQ(line->text(), "абвгдежзий");
}

// The dialog goes onto a program's desktop so the line can take the focus, and comes off again
// before the test returns, as it was inserted borrowed.
TEST_F(InputLineTest, LongTextScrollsWithArrowsAtTheEdges) {
  auto s = std::make_unique<MemoryScreen>();
  Program program(std::move(s));
  program.desktop().insertBorrowed(dialog);
  line->focus();
  line->setText("0123456789");  // 10 characters in 9 visible cells
  CellBuffer b = renderView(*line);
  // With the cursor after the last character the view is scrolled, so column 0 shows ◄ and the
  // last column stays blank.
  EXPECT_EQ(b.at(0, 0).ch, U'\u25C4');
  EXPECT_EQ(b.at(10, 0).ch, U' ');
  keys({kbHome});
  b = renderView(*line);
  EXPECT_EQ(b.at(1, 0).ch, U'0');
  // After Home the text starts at column 1 and ► in column 10 marks more text to the right.
  EXPECT_EQ(b.at(10, 0).ch, U'\u25BA');
  program.desktop().remove(&dialog);
}

// Down from the last button wraps to the first and Up wraps back; Alt with the upper-case Cyrillic
// hot letter picks its button regardless of case and clears the event to evNothing.
TEST(Clusters, RadioButtonsFollowTheCursorAndWrap) {
  Dialog d(Rect{0, 0, 40, 10}, "");
  auto* r = d.insert(std::make_unique<RadioButtons>(
      Rect{1, 1, 20, 4}, std::vector<std::string>{"~н~ижних", "~в~ерхних", "~п~олосовой"}));
  r->setValue(2);
  Event down = Event::keyDown(kbDown);
  r->handleEvent(down);
  EXPECT_EQ(r->value(), 0);
  Event up = Event::keyDown(kbUp);
  r->handleEvent(up);
  EXPECT_EQ(r->value(), 2);
  Event hot = Event::keyDown(altKey(U'В'));
  r->handleEvent(hot);
  EXPECT_EQ(r->value(), 1);
  EXPECT_EQ(hot.what, evNothing);
  const CellBuffer b = renderView(*r);
  // The tildes are not drawn; the hot letter at column 5 gets the shortcut colour.
  EXPECT_EQ(b.rowText(1), " (•) верхних       ");
  EXPECT_EQ(b.rowText(0), " ( ) нижних        ");
  EXPECT_EQ(b.at(5, 1).attr, Palette::grayDialog().clusterShortcut);
}

// value() is a bit mask with bit i for box i: Down only moves to box 1, Space sets bit 1 to give
// 2, and a second Space clears it.
TEST(Clusters, CheckBoxesToggleTheirBitWithSpace) {
  Dialog d(Rect{0, 0, 40, 10}, "");
  auto* c = d.insert(std::make_unique<CheckBoxes>(
      Rect{1, 1, 30, 3}, std::vector<std::string>{"на печать", "в файл (кроме графиков)"}));
  Event down = Event::keyDown(kbDown);
  c->handleEvent(down);
  EXPECT_EQ(c->value(), 0);  // moving does not tick
  Event space = Event::keyDown(U' ');
  c->handleEvent(space);
  EXPECT_EQ(c->value(), 2);
  Event again = Event::keyDown(U' ');
  c->handleEvent(again);
  EXPECT_EQ(c->value(), 0);
}

}  // namespace
}  // namespace iir::tui
