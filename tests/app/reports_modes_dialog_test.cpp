// The modes dialog on an in-memory screen: layout and the file-name line
// that follows the check box, live settings undone by cancel, the report
// file created anew on confirm, and the word-length rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "reports/modes_dialog.hpp"
#include "support/files.hpp"
#include "support/screen_test.hpp"
#include "tui/program.hpp"

namespace iir::reports {
namespace {

namespace fs = std::filesystem;
using tui::MemoryScreen;
using tui::Point;

using ::iir::testing::slurp;

// Accepts a whole number from 1 to 255, with leading spaces, leading zeros or a plus sign allowed,
// and caps anything above 63 to 63. "100" gives 63, while "256", a minus sign, a fraction, an
// exponent, empty or blank text, or a trailing space give nullopt.
TEST(WordLengthRequest, WholeNumbersFromOneTo255) {
  struct Case {
    const char* text;
    std::optional<int> request;
  };
  const Case cases[] = {
      {"1", 1},
      {"16", 16},
      {"63", 63},
      {"64", 63},
      {"100", 63},
      {"255", 63},
      {"0016", 16},
      {" 12", 12},
      {"+8", 8},
      {"0", std::nullopt},
      {"256", std::nullopt},
      {"300", std::nullopt},
      {"-5", std::nullopt},
      {"1.5", std::nullopt},
      {"16.", std::nullopt},
      {"1e1", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"+", std::nullopt},
      {"12 ", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wordLengthRequest(c.text), c.request) << '"' << c.text << '"';
}

// Screen positions: the dialog fills the desktop, which starts at row 1.
const Point kPrinterBox{28, 6};
const Point kFileBox{28, 7};
// The file-name input on row 10 exists only while the file box is checked. Every test that retypes
// it has kCopyToFile set first, or clicks kFileBox first.
const Point kFileNameLine{50, 10};
const Point kWordLengthLine{53, 13};
const Point kExitButton{40, 18};
const Point kOkButton{40, 20};

class ModesDialogTest : public iir::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    cwd_ = fs::current_path();
    fs::current_path(dir_);  // the report file name is relative to it
  }
  // Restoring the working directory keeps later tests from resolving relative paths inside this
  // test's scratch folder.
  void TearDown() override { fs::current_path(cwd_); }

  // The alert callback records each message number, expects the second argument to be 1, and
  // always answers Retry. An alert therefore returns to the dialog instead of closing it.
  std::optional<int> run() {
    return runModes(program_->desktop(), settings_, file_, [this](int m, int d) {
      alerts_.push_back(m);
      EXPECT_EQ(d, 1);
      return AlertAnswer::Retry;  // Enter: back to the dialog
    });
  }
  // Replaces the text of the input line at `at` (focusing selects it all).
  void retype(Point at, std::u32string_view text) {
    // Home, Shift+End and Backspace clear the whole line whatever focusing selected, so the new
    // text replaces the old text of any length.
    screen_->feedClick(at);
    screen_->feedKeys({tui::kbHome, tui::kbShiftEnd, tui::kbBack});
    screen_->feedText(text);
  }

  ::iir::testing::ScratchFolder scratch_{"iir_modes_"};
  fs::path dir_ = scratch_.path();
  fs::path cwd_;
  ModeSettingsRecord settings_;
  device::ReportFile file_;
  std::vector<int> alerts_;
};

// Each click on the file box shows or hides the file-name prompt with its default name, and writes
// kCopyToFile into settings_ at once. Esc then puts copy back to 0.
TEST_F(ModesDialogTest, FileNameLineAppearsWithTheFileBoxAndSettingsAreLive) {
  bool probed = false;
  screen_->feedProbe([&] {
    EXPECT_TRUE(rowHas(1, "Установка режимов"));
    EXPECT_TRUE(rowHas(4, "Копия просматриваемых результатов будет направляться:"));
    EXPECT_TRUE(rowHas(6, "на печать"));
    EXPECT_TRUE(rowHas(7, "в файл (кроме графиков)"));
    EXPECT_TRUE(rowHas(13, "Задайте длину разрядной сетки:"));
    EXPECT_FALSE(rowHas(10, "Введите имя файла:"));
    EXPECT_FALSE(rowHas(10, "vord.out"));
  });
  screen_->feedClick(kFileBox);
  screen_->feedProbe([&] {
    probed = true;
    EXPECT_TRUE(rowHas(10, "Введите имя файла:"));
    EXPECT_TRUE(rowHas(10, "vord.out"));
    EXPECT_EQ(settings_.copy, kCopyToFile);
  });
  screen_->feedClick(kFileBox);
  screen_->feedProbe([&] { EXPECT_FALSE(rowHas(10, "Введите имя файла:")); });
  screen_->feedKey(tui::kbEsc);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_TRUE(probed);
  EXPECT_TRUE(screen_->scriptDone());
  EXPECT_EQ(settings_.copy, 0);
}

// OK creates the named file anew, truncating the earlier report, and returns the word length as a
// number, while settings_ keeps it as text.
TEST_F(ModesDialogTest, ConfirmCreatesTheReportFileAnewAndReturnsTheWordLength) {
  { std::ofstream("r.out") << "an earlier report\r\n"; }
  screen_->feedClick(kFileBox);
  retype(kFileNameLine, U"r.out");
  retype(kWordLengthLine, U"16");
  screen_->feedClick(kOkButton);
  EXPECT_EQ(run(), 16);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(settings_.fileName, "r.out");
  EXPECT_EQ(settings_.wordLength, "16");
  EXPECT_EQ(settings_.copy, kCopyToFile);
  EXPECT_TRUE(file_.isOpen());
  EXPECT_EQ(slurp(dir_ / "r.out"), "");
}

// With the file box clear, OK neither creates nor truncates any file, and the file already open
// stays open with its contents. With the word length untouched, the dialog returns 63.
TEST_F(ModesDialogTest, ConfirmWithTheFileBoxClearLeavesTheFileAlone) {
  ASSERT_EQ(file_.create("kept.out"), 0);
  ASSERT_TRUE(file_.write("kept\r\n").ok());
  screen_->feedClick(kPrinterBox);
  screen_->feedKey(tui::kbEnter);  // the default button
  EXPECT_EQ(run(), 63);
  EXPECT_EQ(settings_.copy, kCopyToPrinter);
  EXPECT_TRUE(file_.isOpen());
  EXPECT_EQ(slurp(dir_ / "kept.out"), "kept\r\n");
}

// Each refused text brings alert 17 and keeps the dialog open, and the empty text is refused as
// well. 100 is then accepted and capped to 63.
TEST_F(ModesDialogTest, WordLengthsThatAreNoWholeNumberAreRefusedWithAlert17) {
  for (const std::u32string_view bad : {U"1.5", U"0", U"1.", U""}) {
    retype(kWordLengthLine, bad);
    screen_->feedKey(tui::kbEnter);
  }
  screen_->feedProbe([&] { EXPECT_TRUE(rowHas(1, "Установка режимов")); });  // still open
  retype(kWordLengthLine, U"100");
  screen_->feedKey(tui::kbEnter);
  EXPECT_EQ(run(), 63);
  EXPECT_EQ(alerts_, (std::vector<int>{17, 17, 17, 17}));
  EXPECT_EQ(settings_.wordLength, "100");  // the text stays as typed
}

// Cancel restores all three settings as they were on entry, including the flag the printer box
// changed live, and creates no file for the typed name.
TEST_F(ModesDialogTest, CancelPutsBackFlagsNameAndWordLength) {
  ASSERT_EQ(file_.create("a.out"), 0);
  settings_ = {"a.out", "20", kCopyToFile};
  screen_->feedClick(kPrinterBox);
  retype(kFileNameLine, U"other.out");
  retype(kWordLengthLine, U"12");
  screen_->feedProbe([&] { EXPECT_EQ(settings_.copy, kCopyToFile | kCopyToPrinter); });
  screen_->feedClick(kExitButton);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_EQ(settings_.fileName, "a.out");
  EXPECT_EQ(settings_.wordLength, "20");
  EXPECT_EQ(settings_.copy, kCopyToFile);
  EXPECT_TRUE(file_.isOpen());
  EXPECT_FALSE(fs::exists(dir_ / "other.out"));
}

// A name in a missing directory fails to create, with no alert, and the dialog stays open.
// Afterwards no file is open, so Esc restores the name while kCopyToFile stays off.
TEST_F(ModesDialogTest, FailedCreationKeepsTheDialogAndCancelLeavesCopyToFileOff) {
  ASSERT_EQ(file_.create("a.out"), 0);
  settings_ = {"a.out", "63", kCopyToFile};
  retype(kFileNameLine, U"no/such/dir");
  screen_->feedKey(tui::kbEnter);
  screen_->feedProbe([&] { EXPECT_TRUE(rowHas(1, "Установка режимов")); });
  screen_->feedKey(tui::kbEsc);
  EXPECT_EQ(run(), std::nullopt);
  EXPECT_TRUE(alerts_.empty());  // no message for a name that does not create
  EXPECT_FALSE(file_.isOpen());
  EXPECT_EQ(settings_.copy, 0);
  EXPECT_EQ(settings_.fileName, "a.out");
}

}  // namespace
}  // namespace iir::reports
