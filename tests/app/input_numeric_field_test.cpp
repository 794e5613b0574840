/*
 * Tests a numeric entry field that takes back any keystroke that would leave its text unable to
 * read as a number, while still letting a number be built up in steps. The fixture puts one field
 * of capacity 10 in a dialog on an in-memory screen, and press sends key-down events straight to
 * the field. The table-driven test sets the mode, text and selection or cursor, replays keys and
 * compares the text. The last two tests cover a delete at the start and Tab focus through the
 * dialog.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/screen_test.hpp"
#include "tui/numeric_field.hpp"
#include "tui/program.hpp"
#include "tui/screen.hpp"
#include "tui/window.hpp"

namespace iir {
namespace {

using namespace iir::tui;

// A field of capacity 10 in a dialog of a program on an in-memory screen.
class NumericFieldTest : public iir::testing::ScreenTest {
 protected:
  void SetUp() override {
    // The base setup runs before the dialog is built on it.
    ScreenTest::SetUp();
    dialog_ = std::make_unique<Dialog>(Rect{0, 0, 40, 5}, "t");
    // The dialog takes ownership of the field. field_ is a plain pointer that stays valid as long
    // as dialog_ lives.
    field_ = dialog_->insert(std::make_unique<NumericField>(Rect{2, 2, 13, 3}, 10));
  }

  // Events go straight to the field, bypassing the dialog, so focus and Tab handling play no part
  // here.
  void press(KeyCode key) {
    Event e = Event::keyDown(key);
    field_->handleEvent(e);
  }
  void typeText(std::u32string_view text) {
    for (char32_t c : text) press(c);
  }

  std::unique_ptr<Dialog> dialog_;
  NumericField* field_ = nullptr;
};

// Setup of a case: the text, then whether it is all selected (as after Tab),
// or else where the cursor stands, and the mode.
struct KeyCase {
  const char* name;
  const char* initial;
  bool selectAll;
  int cursor;  // -1: at the end
  bool overwrite;
  std::vector<KeyCode> keys;
  const char* expected;
};

// Worked cases: "," is refused, so ",", "5" after "1" gives "15". A lone "-" is refused, but "-"
// before "3" gives "-3". In overwrite mode, "x" over the "0" of "0.25" leaves ".25". "0.12345678"
// fills all 10 places, so a typed "9" is dropped.
TEST_F(NumericFieldTest, KeystrokesThatWouldBreakTheNumberAreTakenBack) {
  const KeyCase cases[] = {
      {"selected, letter empties", "0.2", true, 0, false, {U'x'}, ""},
      {"selected, digit replaces", "0.2", true, 0, false, {U'5'}, "5"},
      {"selected, minus empties", "0.2", true, 0, false, {U'-'}, ""},
      {"letter at the end", "0.25", false, -1, false, {U'x'}, "0.25"},
      {"comma refused", "1", false, -1, false, {U',', U'5'}, "15"},
      {"exponent left to right", "12", false, -1, false, {U'e', U'3'}, "123"},
      {"exponent digits first", "1", false, -1, false, {U'5', kbLeft, U'e'}, "1e5"},
      {"exponent sign inserted", "1e5", false, 2, false, {U'-'}, "1e-5"},
      {"lone minus refused", "", false, -1, false, {U'-', U'3'}, "3"},
      {"sign put before digits", "3", false, 0, false, {U'-'}, "-3"},
      {"lone point", "", false, -1, false, {U'.', U'5'}, ".5"},
      {"blank alone refused", "", false, -1, false, {U' '}, ""},
      {"leading blank kept", "7", false, 0, false, {U' '}, " 7"},
      {"trailing blank refused", "7", false, -1, false, {U' '}, "7"},
      {"second point refused", "0.5", false, -1, false, {U'.'}, "0.5"},
      {"overwrite, bad char removes the overwritten", "0.25", false, 0, true, {U'x'}, ".25"},
      {"overwrite, digit replaces", "0.25", false, 0, true, {U'7'}, "7.25"},
      {"full field takes no more", "0.12345678", false, -1, false, {U'9'}, "0.12345678"},
      {"full field, overwrite replaces", "0.12345678", false, 0, true, {U'5'}, "5.12345678"},
      {"full field, selection replaced", "0.12345678", true, 0, false, {U'7'}, "7"},
      {"backspace into a dangling exponent", "1e5", false, -1, false, {kbBack}, "1"},
  };
  // All cases share one field; each sets the mode, text and cursor anew before its keys.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field_->setOverwriteMode(c.overwrite);
    field_->setText(c.initial);
    if (c.selectAll) {
      field_->selectAll(true);
    } else if (c.cursor >= 0) {
      field_->setCursorPos(c.cursor);
    }
    for (KeyCode k : c.keys) press(k);
    EXPECT_EQ(field_->text(), c.expected);
  }
}

TEST_F(NumericFieldTest, DeletingAtTheStartLeavesANonNumberUntilTheCursorMoves) {
  field_->setText("1e5");
  press(kbHome);
  press(kbDel);
  EXPECT_EQ(field_->text(), "e5");  // nothing before the cursor to take back
  EXPECT_EQ(field_->cursorPos(), 0);
  press(kbRight);  // the cursor moves past "e": the next Backspace removes it
  // After the move, the leading "e" has gone and the cursor is at 0, in front of "5".
  EXPECT_EQ(field_->text(), "5");
  EXPECT_EQ(field_->cursorPos(), 0);
}

// Tab moves focus from other to field_ and selects all of its text. The typed "x" then reaches
// only field_ and empties it, leaving other unchanged.
TEST_F(NumericFieldTest, FocusByTabSelectsAllSoATypedLetterEmptiesTheField) {
  auto other = dialog_->insert(std::make_unique<NumericField>(Rect{2, 3, 13, 4}, 10));
  other->setText("1");
  field_->setText("0.2");
  dialog_->setCurrent(other);
  Event tab = Event::keyDown(kbTab);
  dialog_->handleEvent(tab);
  ASSERT_TRUE(field_->isCurrent());
  Event x = Event::keyDown(U'x');
  dialog_->handleEvent(x);
  EXPECT_EQ(field_->text(), "");
  EXPECT_EQ(other->text(), "1");
}

}  // namespace
}  // namespace iir
