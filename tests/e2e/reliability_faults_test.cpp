// Faults of the environment, end to end: report files that cannot be
// created, a printer FIFO whose reader goes away or whose path disappears in
// the middle of a report, a terminal shrunk to 40 × 10 and back, and the
// termination signals. The program must carry on (or end) cleanly, lose no
// report line it was not told to drop, and leave the terminal as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

#include "e2e_support.hpp"
#include "pty_screen.hpp"

namespace iir::test::reliability {
namespace {

class ReliabilityFaults : public ::testing::Test {
 protected:
  void start(const std::string& printer, int rows = 25, int cols = 80) {
    screen_ = startProgram(dir_.path(), printer, rows, cols);
    ASSERT_TRUE(s().waitFor("Данные")) << s().text();
    s().settle();
  }
  void TearDown() override {
    if (screen_ && screen_->running()) {
      screen_->pressAlt('x');
      screen_->waitExit();
    }
    screen_.reset();
  }
  void quit() {
    s().pressAlt('x');
    ASSERT_EQ(s().waitExit(), 0) << s().text();
  }
  bool alertShown() const { return s().row(kBottomRow).find(kAlertPrompt) != std::string::npos; }
  // Enter retries the failed write; while the fault lasts the same alert
  // comes back, and the program is still there.
  void retryKeepsTheAlert(const std::string& message) {
    s().press(Key::Enter);
    s().settle(300);
    ASSERT_TRUE(s().running());
    EXPECT_NE(s().row(kBottomRow).find(message), std::string::npos) << s().row(kBottomRow);
  }
  PtyScreen& s() const { return *screen_; }

  TempDir dir_;
  std::unique_ptr<PtyScreen> screen_;
};

// A report file that cannot be created leaves the modes dialog open, with no
// message; leaving the dialog then must not leave a copy to a file that is
// not open, so every later report is shown without an alert.
TEST_F(ReliabilityFaults, ReportFileThatCannotBeCreatedKeepsTheDialogOpen) {
  std::ofstream(dir_ / "existing_file") << "x";
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"existing_file/vord.out", "a path under a plain file (ENOTDIR)"},
      {"no_such_dir/vord.out", "a missing directory (ENOENT)"},
      {"/proc/vord.out", "a file system that takes no new files, even from root"},
  };
  ASSERT_NO_FATAL_FAILURE(start((dir_ / "printer.out").string()));
  ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_NO_FATAL_FAILURE(openModes(s()));
    if (s().text().find("Введите имя файла:") == std::string::npos) click(s(), kFileBox);
    ASSERT_TRUE(s().waitFor("Введите имя файла:"));
    retype(s(), kFileNameLine, c.name);
    s().press(Key::Enter);  // "Установить режим", the default button
    s().settle(300);
    EXPECT_TRUE(s().running());
    EXPECT_NE(s().text().find(kModesTitle), std::string::npos) << "the dialog stays open";
    EXPECT_FALSE(alertShown()) << s().row(kBottomRow);
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitGone(kModesTitle));
    s().press(Key::F7);
    ASSERT_TRUE(s().waitFor(kParametersTitle));
    s().settle();
    EXPECT_FALSE(alertShown()) << s().row(kBottomRow);
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitGone(kParametersTitle));
    s().settle();
  }
  ASSERT_NO_FATAL_FAILURE(quit());
  EXPECT_EQ(slurp(dir_ / "existing_file"), "x");
  EXPECT_FALSE(fs::exists(dir_ / "no_such_dir"));
  EXPECT_FALSE(fs::exists("/proc/vord.out"));
}

// The report file on a full device while the printer works: the file's
// alert repeats on Enter, Esc gives the file up, and the printer still gets
// every line of this report and of the next.
TEST_F(ReliabilityFaults, FullReportFileLosesNoPrinterLine) {
  const fs::path printer = dir_ / "printer.out";
  std::ofstream(printer).close();  // a file printer must exist, as a device would
  ASSERT_NO_FATAL_FAILURE(start(printer.string()));
  ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  ASSERT_NO_FATAL_FAILURE(openModes(s()));
  click(s(), kPrinterBox);
  click(s(), kFileBox);
  ASSERT_TRUE(s().waitFor("Введите имя файла:"));
  retype(s(), kFileNameLine, "/dev/full");
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone(kModesTitle));
  s().settle();
  s().press(Key::F7);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "Ошибка записи на диск")) << s().text();
  ASSERT_NO_FATAL_FAILURE(retryKeepsTheAlert("Ошибка записи на диск"));
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitFor(kParametersTitle));
  s().settle();
  EXPECT_FALSE(alertShown()) << s().row(kBottomRow);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kParametersTitle));
  s().press(Key::F8);
  ASSERT_TRUE(s().waitFor("Коэффициенты передаточной"));
  s().settle();
  EXPECT_FALSE(alertShown()) << s().row(kBottomRow);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone("Коэффициенты передаточной"));
  s().settle();
  ASSERT_NO_FATAL_FAILURE(quit());
  const std::string init = "\x1B\x40\r\n";
  EXPECT_EQ(slurp(printer), init + batchReport("parameters") + init + batchReport("coefficients"));
}

// A printer FIFO with a reader the test controls.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo) : fifo_(fifo) {}
  ~FifoReader() { close(); }
  bool open() {
    fd_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
  }
  // Everything the pipe holds now.
  std::string drain() {
    std::string out;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return out;
    }
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  fs::path fifo_;
  int fd_ = -1;
};

class ReliabilityPrinterFifo : public ReliabilityFaults {
 protected:
  void SetUp() override {
    fifo_ = dir_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    reader_ = std::make_unique<FifoReader>(fifo_);
    ASSERT_TRUE(reader_->open());
    ASSERT_NO_FATAL_FAILURE(start(fifo_.string()));
    ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
    ASSERT_NO_FATAL_FAILURE(copyToPrinter(s()));
    // The ROM map report: one page per section, "Продолжить" (Enter) turns
    // the page, so the reader can leave between two pages of one report.
    s().press(Key::F9);
    ASSERT_TRUE(s().waitFor("Звено 0"));
    s().settle();
    printed_ = reader_->drain();
    ASSERT_FALSE(printed_.empty()) << "the first page went to the printer";
  }
  // Turns the remaining pages; returns whether each showed up.
  void turnPages(int from) {
    for (int page = from; page < kSections; ++page) {
      ASSERT_TRUE(s().waitFor("Звено " + std::to_string(page))) << s().text();
      s().settle();
      EXPECT_FALSE(alertShown()) << "page " << page << ": " << s().row(kBottomRow);
      s().press(Key::Enter);
    }
    ASSERT_TRUE(s().waitGone("Карта прошивки ПЗУ"));
    s().settle();
  }

  static constexpr int kSections = 5;  // the default design's
  fs::path fifo_;
  std::unique_ptr<FifoReader> reader_;
  std::string printed_;
};

// The reader goes away between two pages: the next line fails with EPIPE,
// which must neither kill the program (SIGPIPE) nor lose the line. Enter
// retries; with a new reader the rest arrives, and the two readers together
// received exactly the report as the batch mode prints it.
TEST_F(ReliabilityPrinterFifo, ReaderThatGoesAwayIsWaitedForAndNothingIsLost) {
  reader_->close();
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "А где же принтер?")) << s().text();
  EXPECT_TRUE(s().running());
  ASSERT_NO_FATAL_FAILURE(retryKeepsTheAlert("А где же принтер?"));  // no reader yet

  FifoReader second(fifo_);
  ASSERT_TRUE(second.open());
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitFor("Звено 1"));
  ASSERT_NO_FATAL_FAILURE(turnPages(1));
  printed_ += second.drain();
  EXPECT_EQ(printed_, "\x1B\x40\r\n" + batchReport("rom"));
  ASSERT_NO_FATAL_FAILURE(quit());
}

// The printer's path disappears between two pages: retries keep failing,
// Esc gives the printer up, the report goes on in its window, and nothing
// later asks for the printer again.
TEST_F(ReliabilityPrinterFifo, PrinterPathThatDisappearsIsGivenUpWithEsc) {
  reader_->close();
  ASSERT_EQ(::unlink(fifo_.c_str()), 0);
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "А где же принтер?")) << s().text();
  ASSERT_NO_FATAL_FAILURE(retryKeepsTheAlert("А где же принтер?"));
  s().press(Key::Escape);
  ASSERT_NO_FATAL_FAILURE(turnPages(1));
  s().press(Key::F7);
  ASSERT_TRUE(s().waitFor(kParametersTitle));
  s().settle();
  EXPECT_FALSE(alertShown()) << s().row(kBottomRow);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kParametersTitle));
  EXPECT_FALSE(fs::exists(fifo_)) << "nothing created a file in the FIFO's place";
  ASSERT_NO_FATAL_FAILURE(quit());
}

// The terminal shrinks to 40 × 10 and grows back during a dialog, a report
// and a plot: the program survives, shows the same view again and still
// answers its keys.
TEST_F(ReliabilityFaults, ResizeTo40x10AndBackDuringDialogReportAndPlot) {
  ASSERT_NO_FATAL_FAILURE(start((dir_ / "printer.out").string()));
  ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  struct Case {
    const char* what;
    Key key;
    const char* marker;
  };
  const Case cases[] = {
      {"specification dialog", Key::F2, kSpecTitle},
      {"parameters report", Key::F7, kParametersTitle},
      {"magnitude plot", Key::F4, kPlotPageMark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s().press(c.key);
    if (c.key == Key::F4) {
      ASSERT_TRUE(s().waitFor(kRangeTitle));
      s().settle();
      s().press(Key::Enter);  // "Построение"
    }
    ASSERT_TRUE(s().waitFor(c.marker)) << s().text();
    s().settle();
    s().resize(10, 40);
    s().settle(300);
    ASSERT_TRUE(s().running());
    // Text views say what size they need; a plot page shrinks to fit.
    const char* small = c.key == Key::F4 ? kPlotPageMark : "80×25";
    EXPECT_NE(s().text().find(small), std::string::npos) << s().text();
    s().resize(25, 80);
    s().settle(300);
    ASSERT_TRUE(s().running());
    EXPECT_TRUE(s().waitFor(c.marker, 2000)) << s().text();
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitGone(c.marker)) << s().text();
    s().settle();
    EXPECT_TRUE(s().waitFor("Данные")) << s().text();
  }
  // Still the full program: another design and report work.
  ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  s().press(Key::F7);
  ASSERT_TRUE(s().waitFor(kParametersTitle));
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kParametersTitle));
  ASSERT_NO_FATAL_FAILURE(quit());
}

// Started in a terminal too small for it, the program waits with a message
// and comes up in full once the terminal is large enough.
TEST_F(ReliabilityFaults, StartsInA40x10TerminalAndComesUpWhenItGrows) {
  screen_ = startProgram(dir_.path(), (dir_ / "printer.out").string(), 10, 40);
  ASSERT_TRUE(s().waitFor("80×25")) << s().text();
  s().resize(25, 80);
  ASSERT_TRUE(s().waitFor("Данные")) << s().text();
  s().settle();
  ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  ASSERT_NO_FATAL_FAILURE(quit());
  EXPECT_FALSE(s().altScreen());
  EXPECT_TRUE(s().cursorVisible());
}

// SIGINT, SIGTERM and SIGHUP during a dialog and during a plot: the program
// ends at once (by the signal itself, after restoring the terminal, or with
// code 0) and leaves the alternate screen with the cursor visible.
TEST_F(ReliabilityFaults, TerminationSignalsRestoreTheTerminal) {
  struct Case {
    int signal;
    bool duringPlot;
  };
  const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
                        {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(::strsignal(c.signal)) +
                 (c.duringPlot ? " during a plot" : " during a dialog"));
    ASSERT_NO_FATAL_FAILURE(start((dir_ / "printer.out").string()));
    if (c.duringPlot) {
      ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
      s().press(Key::F5);  // the step response: straight to its page
      ASSERT_TRUE(s().waitFor(kPlotPageMark)) << s().text();
    } else {
      s().press(Key::F2);
      ASSERT_TRUE(s().waitFor(kSpecTitle)) << s().text();
    }
    s().settle();
    ASSERT_TRUE(s().altScreen());
    s().signal(c.signal);
    const int code = s().waitExit();
    EXPECT_TRUE(code == 0 || code == 128 + c.signal) << "exit code " << code;
    s().pump(100);
    EXPECT_FALSE(s().altScreen()) << "the alternate screen is left";
    EXPECT_TRUE(s().cursorVisible()) << "the cursor is visible again";
    screen_.reset();
  }
}

}  // namespace
}  // namespace iir::test::reliability
