// The reports end to end: the real program in a pseudo-terminal, the modes
// dialog, the three reports with their copies in the report file and on a
// file used as printer, compared byte for byte with the batch mode's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;
using iir::test::At;
using iir::test::batchReport;
using iir::test::binaryPath;
using iir::test::Key;
using iir::test::kFileBox;
using iir::test::kFileNameLine;
using iir::test::kPrinterBox;
using iir::test::kWordLengthLine;
using iir::test::PtyScreen;
using iir::test::slurp;

// The first n lines (CR LF included) of a copy.
std::string firstLines(const std::string& text, int n) {
  // Each pass moves `at` just past the next CR LF. If fewer than n line ends exist, find gives
  // npos and the whole text comes back. For example, "a\r\nb\r\nc" with n = 2 stops at 6 and gives
  // "a\r\nb\r\n". With n = 0 the result is empty.
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

// A ROM page's copy: heading, column header and 16 lines.
constexpr int kRomPageLines = 18;

// The search resumes one byte past each hit, so overlapping matches count: "aa" is found twice in
// "aaa".
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ReportsE2E : public ::testing::Test {
 protected:
  // A fresh empty printer file is made before every test, so a test that never prints can expect
  // slurp to give "" rather than find no file.
  void SetUp() override {
    printer_ = dir_ / "printer.out";
    std::ofstream(printer_).close();
  }
  // The program runs in dir_, which is where the tests look for the default report file vord.out.
  void start(const std::string& printer) {
    screen_ =
        std::make_unique<PtyScreen>(std::vector<std::string>{binaryPath(), "--printer", printer},
                                    25, 80, std::vector<std::string>{}, dir_.string());
    ASSERT_TRUE(screen_->waitFor("Данные"));
  }
  void start() { start(printer_.string()); }
  // Quits with Alt-X only if a failed test left the program running, so no child process outlives
  // the test.
  void TearDown() override {
    if (screen_ && screen_->running()) {
      screen_->pressAlt('x');
      screen_->waitExit();
    }
    screen_.reset();
  }

  PtyScreen& s() { return *screen_; }

  void click(At at) { iir::test::click(s(), at); }
  void retype(At at, const std::string& text) { iir::test::retype(s(), at, text); }
  void designDefaults() { iir::test::designDefaults(s()); }
  void openModes() { iir::test::openModes(s()); }
  // Enter presses the dialog's default button. Settling afterwards lets the redraw finish before
  // the next key is sent.
  void confirmModes() {
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitGone("Установка режимов"));
    s().settle();
  }
  // F7, F8 and F9 with every ROM page, closing each window.
  void allReports(int sections) {
    // Each report window is closed with Esc before the next key, because F8 and F9 are pressed
    // from the main screen.
    s().press(Key::F7);
    ASSERT_TRUE(s().waitFor("Параметры рассчитанного фильтра"));
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitGone("Параметры рассчитанного фильтра"));
    s().press(Key::F8);
    ASSERT_TRUE(s().waitFor("Коэффициенты передаточной характеристики фильтра"));
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitGone("Коэффициенты передаточной характеристики фильтра"));
    s().press(Key::F9);
    // The ROM map needs one Enter per section. If `sections` is too small, the map stays open and
    // the waitGone below fails.
    for (int i = 0; i < sections; ++i) {
      ASSERT_TRUE(s().waitFor("Звено " + std::to_string(i))) << i;
      s().press(Key::Enter);  // "Продолжить"
    }
    ASSERT_TRUE(s().waitGone("Карта прошивки ПЗУ"));
    s().settle();
  }
  // An exit code other than 0 fails the test, so a crash during quit cannot pass.
  void quit() {
    s().pressAlt('x');
    ASSERT_EQ(s().waitExit(), 0);
  }

  ::iir::testing::ScratchFolder scratch_{"iir_e2e_reports_"};
  fs::path dir_ = scratch_.path();
  fs::path printer_;
  std::unique_ptr<PtyScreen> screen_;
};

TEST_F(ReportsE2E, ReportFileHoldsExactlyTheBatchReports) {
  // The batch mode prints the three reports back to back. This is the exact byte sequence the
  // report file must hold.
  const std::string expected = batchReport("parameters,coefficients,rom");
  const int sections = countOf(expected, "\x8A\xA0\xE0\xE2\xA0");  // "Карта" in CP866
  // Without at least one section, allReports would skip the ROM pages and the comparison would
  // prove little.
  ASSERT_GT(sections, 0);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(designDefaults());
  ASSERT_NO_FATAL_FAILURE(openModes());
  click(kFileBox);
  ASSERT_TRUE(s().waitFor("Введите имя файла:"));
  // Ticking the file box must show the default name before anything is confirmed.
  ASSERT_TRUE(s().waitFor("vord.out"));
  ASSERT_NO_FATAL_FAILURE(confirmModes());
  ASSERT_NO_FATAL_FAILURE(allReports(sections));
  ASSERT_NO_FATAL_FAILURE(quit());
  EXPECT_EQ(slurp(dir_ / "vord.out"), expected);
  // Only the file box was ticked, so the printer file must stay empty.
  EXPECT_EQ(slurp(printer_), "");
}

TEST_F(ReportsE2E, PrinterGetsTheInitialiseBytesBeforeEachReport) {
  const std::string init = "\x1B\x40\r\n";
  const std::string expected = init + batchReport("parameters") + init +
                               batchReport("coefficients") + init + batchReport("rom");
  const int sections = countOf(expected, "\x8A\xA0\xE0\xE2\xA0");
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(designDefaults());
  ASSERT_NO_FATAL_FAILURE(openModes());
  click(kPrinterBox);
  click(kFileBox);
  ASSERT_NO_FATAL_FAILURE(confirmModes());
  ASSERT_NO_FATAL_FAILURE(allReports(sections));
  ASSERT_NO_FATAL_FAILURE(quit());
  EXPECT_EQ(slurp(printer_), expected);
  EXPECT_EQ(slurp(dir_ / "vord.out"), batchReport("parameters,coefficients,rom"));
}

TEST_F(ReportsE2E, WordLengthRequantisesTheRomMapOnly) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(designDefaults());
  ASSERT_NO_FATAL_FAILURE(openModes());
  click(kFileBox);
  // Refused entries keep the dialog open behind alert 17.
  for (const char* bad : {"1.5", "0"}) {
    retype(kWordLengthLine, bad);
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitForRow(24, "Противоречие в данных")) << bad;
    // Enter dismisses the alert. The modes dialog must still be open behind it.
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitGone("Противоречие в данных"));
    EXPECT_NE(s().text().find("Установка режимов"), std::string::npos);
  }
  retype(kWordLengthLine, "16");
  ASSERT_NO_FATAL_FAILURE(confirmModes());
  s().press(Key::F8);
  ASSERT_TRUE(s().waitFor("Коэффициенты передаточной"));
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Коэффициенты передаточной"));
  s().press(Key::F9);
  ASSERT_TRUE(s().waitFor("Звено 0"));
  s().press(Key::Escape);  // exit on the first page
  ASSERT_TRUE(s().waitGone("Звено 0"));
  s().settle();
  // With a 16-bit word, the file holds the unquantised coefficients followed by the first ROM page
  // only, since Esc left the map after page 0.
  const std::string at16 = slurp(dir_ / "vord.out");

  // 100 means the longest word, 63: the ROM map is the designed one again.
  ASSERT_NO_FATAL_FAILURE(openModes());
  retype(kWordLengthLine, "100");
  // This call is not wrapped in ASSERT_NO_FATAL_FAILURE, so a failure inside it does not stop the
  // test here.
  confirmModes();  // creates the report file anew
  s().press(Key::F9);
  ASSERT_TRUE(s().waitFor("Звено 0"));
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Звено 0"));
  s().settle();
  const std::string at63 = slurp(dir_ / "vord.out");
  ASSERT_NO_FATAL_FAILURE(quit());

  // Only the first page is compared because only page 0 was shown. ASSERT_NE makes sure the word
  // length really changes that page, so the test is not vacuous.
  const std::string rom16 = firstLines(batchReport("rom", "--word-length 16"), kRomPageLines);
  const std::string rom63 = firstLines(batchReport("rom"), kRomPageLines);
  ASSERT_NE(rom16, rom63);
  EXPECT_EQ(at16, batchReport("coefficients") + rom16);  // the coefficients stay unquantised
  EXPECT_EQ(at63, rom63);
}

TEST_F(ReportsE2E, CancelLeavesFlagsAndNameAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(designDefaults());
  ASSERT_NO_FATAL_FAILURE(openModes());
  click(kPrinterBox);
  click(kFileBox);
  ASSERT_TRUE(s().waitFor("Введите имя файла:"));
  retype(kFileNameLine, "other.out");
  // Esc cancels the dialog, dropping both boxes and the new name together.
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Установка режимов"));
  s().settle();
  ASSERT_NO_FATAL_FAILURE(openModes());
  // Reopened after the cancel, the dialog has no file box ticked and no [X] on row 6.
  EXPECT_EQ(s().text().find("Введите имя файла:"), std::string::npos);  // box clear
  EXPECT_EQ(s().row(6).find("[X]"), std::string::npos);
  click(kFileBox);
  ASSERT_TRUE(s().waitFor("Введите имя файла:"));
  // The name reverts to the default, not the "other.out" typed before the cancel.
  EXPECT_NE(s().row(10).find("vord.out"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Установка режимов"));
  s().settle();
  s().press(Key::F7);
  ASSERT_TRUE(s().waitFor("Параметры рассчитанного фильтра"));
  s().press(Key::Escape);
  s().settle();
  ASSERT_NO_FATAL_FAILURE(quit());
  // Nothing was committed: neither name was created and the printer got nothing.
  EXPECT_FALSE(fs::exists(dir_ / "other.out"));
  EXPECT_FALSE(fs::exists(dir_ / "vord.out"));
  EXPECT_EQ(slurp(printer_), "");
}

TEST_F(ReportsE2E, FullDevicesRaiseTheAlertAndEscSwitchesTheCopyOff) {
  // The printer is /dev/full, so every printer write fails for lack of space.
  ASSERT_NO_FATAL_FAILURE(start("/dev/full"));
  ASSERT_NO_FATAL_FAILURE(designDefaults());
  ASSERT_NO_FATAL_FAILURE(openModes());
  click(kPrinterBox);
  click(kFileBox);
  retype(kFileNameLine, "/dev/full");
  ASSERT_NO_FATAL_FAILURE(confirmModes());
  s().press(Key::F7);
  // The printer's out-of-space error reads as out of paper; Enter retries.
  ASSERT_TRUE(s().waitForRow(24, "Бумажки не найдется?"));
  s().press(Key::Enter);
  s().settle();
  ASSERT_TRUE(s().waitForRow(24, "Бумажки не найдется?"));
  // Esc on the printer alert gives the printer up. The file copy then fails on its own device and
  // raises the disk alert.
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitForRow(24, "Ошибка записи на диск C"));
  // The second Esc gives the file copy up too.
  s().press(Key::Escape);
  // The program carries on: the report is shown, and no later line alerts.
  ASSERT_TRUE(s().waitFor("Параметры рассчитанного фильтра"));
  s().settle();
  // "Esc Выход" on row 24 is read as the sign of an alert, so its absence means no copy is still
  // being tried.
  EXPECT_EQ(s().row(24).find("Esc Выход"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Параметры рассчитанного фильтра"));
  s().press(Key::F8);
  ASSERT_TRUE(s().waitFor("Коэффициенты передаточной"));
  s().settle();
  EXPECT_EQ(s().row(24).find("Esc Выход"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Коэффициенты передаточной"));
  s().settle();
  // Both boxes come back cleared.
  ASSERT_NO_FATAL_FAILURE(openModes());
  // Giving a copy up with Esc clears its box, unlike a cancelled dialog, which restores the boxes
  // to how they were.
  EXPECT_EQ(s().row(6).find("[X]"), std::string::npos);
  EXPECT_EQ(s().row(7).find("[X]"), std::string::npos);
  EXPECT_EQ(s().text().find("Введите имя файла:"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Установка режимов"));
  ASSERT_NO_FATAL_FAILURE(quit());
}

}  // namespace
