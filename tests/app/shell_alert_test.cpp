// The alert line: texts, layout, type-ahead and the restored bottom row.
#include <gtest/gtest.h>

#include "device/device_alerts.hpp"
#include "shell/alert.hpp"
#include "support/screen_test.hpp"
#include "tui/palette.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir {
namespace {

// alertText takes a message number and a drive number, and the drive fills the letter slot: drive
// 2 gives C and drive 0 gives A. Messages without a letter ignore the drive. Numbers past the
// table (19) or below it (-1) give an empty string rather than failing.
TEST(AlertText, DriveLetterReplacesThePlaceholder) {
  EXPECT_EQ(alertText(0, 2), U"Диск C защищен от записи");
  EXPECT_EQ(alertText(15, 0), U"Вставьте диск в дисковод A");
  EXPECT_EQ(alertText(9, 1), U"Бумажки не найдется?");
  EXPECT_EQ(alertText(13, 1), U"Bad memory image of FAT detected");
  EXPECT_EQ(alertText(17, 1), U"Противоречие в данных");
  EXPECT_EQ(alertText(18, 1), U"Количество звеньев больше 20");
  EXPECT_EQ(alertText(19, 1), U"");
  EXPECT_EQ(alertText(-1, 1), U"");
}

// Each named condition is the message the table holds under its number.
TEST(AlertText, NamedConditionsSayWhatTheirNamesSay) {
  using device::DeviceAlert;
  // The device alerts and the shell's own alerts are numbered into the one table alertText reads,
  // so each name must land on its message.
  EXPECT_EQ(alertText(device::alertNumber(DeviceAlert::WriteProtected), 2),
            U"Диск C защищен от записи");
  EXPECT_EQ(alertText(device::alertNumber(DeviceAlert::OutOfPaper), 1), U"Бумажки не найдется?");
  EXPECT_EQ(alertText(device::alertNumber(DeviceAlert::WriteFault), 2), U"Ошибка записи на диск C");
  EXPECT_EQ(alertText(device::alertNumber(DeviceAlert::GeneralFailure), 2),
            U"Аппаратная ошибка на диске C");
  EXPECT_EQ(alertText(device::alertNumber(DeviceAlert::NoPrinter), 1), U"А где же принтер?");
  EXPECT_EQ(alertText(alertNumber(Alert::WordTooShort), 1),
            U"Разрядность недостаточна для реализации фильтра");
  EXPECT_EQ(alertText(alertNumber(Alert::Contradiction), 1), U"Противоречие в данных");
  EXPECT_EQ(alertText(alertNumber(Alert::TooManySections), 1), U"Количество звеньев больше 20");
}

class AlertTest : public iir::testing::ScreenTest {
 protected:
  // The one-item status line on row 24 is what the alert covers and must put back. Redrawing first
  // makes `before` in the tests a drawn row rather than a blank one.
  void SetUp() override {
    ScreenTest::SetUp();
    program_->setStatusLine(std::make_unique<tui::StatusLine>(
        tui::Rect{0, 24, 80, 25},
        std::vector<tui::StatusDef>{{0, 0xFFFF, {tui::StatusItem::make("~F2~ Данные")}}}));
    program_->redraw();
  }
};

TEST_F(AlertTest, ShowsMessageAndPromptEndingInColumn78ThenRestoresTheRow) {
  const std::vector<tui::Cell> before = screen_->cells().row(24);
  // The probe runs while ShowAlert waits for its key. The 23-character prompt starts at column 56,
  // so it ends at 56 + 23 - 1 = 78, and column 79 keeps a blank in the alert's colour.
  screen_->feedProbe([&] {
    const std::u32string row = screen_->cells().rowChars(24);
    EXPECT_EQ(row.substr(0, 22), U" Противоречие в данных");
    EXPECT_EQ(row.substr(56, 23), U"Enter Повтор  Esc Выход");
    EXPECT_EQ(row[79], U' ');
    EXPECT_EQ(screen_->cell(1, 24).attr, tui::colors::kAlertText);
    EXPECT_EQ(screen_->cell(56, 24).attr, tui::colors::kAlertHighlight);  // "Enter"
    EXPECT_EQ(screen_->cell(61, 24).attr, tui::colors::kAlertText);
    EXPECT_EQ(screen_->cell(70, 24).attr, tui::colors::kAlertHighlight);  // "Esc"
    EXPECT_EQ(screen_->cell(79, 24).attr, tui::colors::kAlertText);
    EXPECT_FALSE(screen_->cursorVisible());
  });
  // The key is queued before the call because ShowAlert blocks reading the script. The probe is
  // queued first, so it sees the alert before Enter answers it.
  screen_->feedKey(tui::kbEnter);
  EXPECT_EQ(ShowAlert(program_.get(), 17, 1), AlertAnswer::Retry);
  EXPECT_EQ(screen_->cells().row(24), before);
}

TEST_F(AlertTest, OnlyEnterAndEscAnswerAndTypeAheadIsDiscarded) {
  // If this Enter were kept it would answer Retry. GiveUp shows it was dropped, and that 'y' and
  // F2 are ignored until Esc. scriptDone shows every queued key was read.
  screen_->feedTypeAhead(tui::kbEnter);  // waiting before the alert appears
  screen_->feedKeys({U'y', tui::kbF2, tui::kbEsc});
  EXPECT_EQ(ShowAlert(program_.get(), 14, 1), AlertAnswer::GiveUp);
  EXPECT_TRUE(screen_->scriptDone());
}

TEST_F(AlertTest, AGraphicsPageGivesWayForTheQuestionAndComesBack) {
  // The suspended screen stands for a graphics page. The alert resumes the text screen to ask,
  // then suspends it again once answered.
  program_->suspendScreen();
  screen_->feedProbe([&] { EXPECT_FALSE(screen_->suspended()); });
  screen_->feedKey(tui::kbEsc);
  EXPECT_EQ(ShowAlert(program_.get(), 9, 1), AlertAnswer::GiveUp);
  EXPECT_TRUE(screen_->suspended());
}

TEST(AlertWithoutProgram, GivesUpAtOnce) {
  // With no program there is no screen to ask on, so the answer is GiveUp without reading any key.
  EXPECT_EQ(ShowAlert(nullptr, 10, 2), AlertAnswer::GiveUp);
}

}  // namespace
}  // namespace iir
