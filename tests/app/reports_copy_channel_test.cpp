// The copy channel: readiness prompts from the printer status, copies to the
// printer and the report file, and write failures that switch a target off
// instead of ending the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "session/copy_channel.hpp"
#include "support/files.hpp"

namespace iir::reports {
namespace {

namespace fs = std::filesystem;

using ::iir::testing::slurp;

// Plays a sequence of status bytes (the last one repeats) and counts queries.
class StatusScript : public device::PrinterStatusSource {
 public:
  // The query counter is held by pointer in the fixture, so it stays readable after
  // setStatusSource has taken ownership of the script.
  StatusScript(std::deque<std::uint8_t> script, int* queries)
      : script_(std::move(script)), queries_(queries) {}
  // Pops the front byte only while more than one byte remains. A script {a, b} answers a, b, b, b
  // and so on, and a one-byte script answers the same byte every time.
  std::uint8_t status() override {
    ++*queries_;
    const std::uint8_t s = script_.front();
    if (script_.size() > 1) script_.pop_front();
    return s;
  }

 private:
  std::deque<std::uint8_t> script_;
  int* queries_;
};

// One alert as the channel reported it: the message number and the second callback argument. That
// argument is 1 in every printer case here and 2 for the report file.
struct Alert {
  int message;
  int drive;
  bool operator==(const Alert&) const = default;
};

class CopyChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ignoring SIGPIPE makes a write to a pipe with no reader fail with an error instead of ending
    // the test process.
    std::signal(SIGPIPE, SIG_IGN);
    printerPath_ = dir_ / "printer";
    // The printer path is an empty regular file, so everything sent to the printer can be read
    // back with slurp.
    std::ofstream(printerPath_).close();
    filePath_ = dir_ / "vord.out";
  }

  // A channel whose alert line answers with the queued keys (0 Enter,
  // 1 Esc) and records what it showed.
  CopyChannel& channel(std::string printerPath = {}) {
    // Each call replaces the earlier printer and channel, so a looping test can call channel()
    // again. An empty path selects the scratch printer file.
    printer_ = std::make_unique<device::Printer>(printerPath.empty() ? printerPath_.string()
                                                                     : printerPath);
    channel_ = std::make_unique<CopyChannel>(settings_, *printer_, file_, [this](int m, int d) {
      alerts_.push_back({m, d});
      EXPECT_FALSE(answers_.empty()) << "unexpected alert " << m;
      if (answers_.empty()) return AlertAnswer::GiveUp;
      // Only a queued 0 retries; any other number gives up. onAlert_ runs after the answer is
      // taken, so a test can change the outside world before the channel tries again.
      const AlertAnswer a = answers_.front() == 0 ? AlertAnswer::Retry : AlertAnswer::GiveUp;
      answers_.pop_front();
      if (onAlert_) onAlert_();
      return a;
    });
    return *channel_;
  }
  void playStatus(std::deque<std::uint8_t> script) {
    // Must follow channel(), because the script is installed on the printer created there.
    printer_->setStatusSource(std::make_unique<StatusScript>(std::move(script), &queries_));
  }
  void openFile() {
    // Creating the file does not turn on file copies by itself; the kCopyToFile flag must be set
    // as well.
    ASSERT_EQ(file_.create(filePath_.string()), 0);
    settings_.copy |= kCopyToFile;
  }

  ::iir::testing::ScratchFolder scratch_{"iir_channel_"};
  fs::path dir_ = scratch_.path();
  fs::path printerPath_, filePath_;
  ModeSettingsRecord settings_;
  device::ReportFile file_;
  std::unique_ptr<device::Printer> printer_;
  std::unique_ptr<CopyChannel> channel_;
  std::vector<Alert> alerts_;
  std::deque<int> answers_;
  std::function<void()> onAlert_;
  int queries_ = 0;
};

// "ФИЛЬТР  НЧ" is 10 cells: 34 spaces of pad, then code page 866 bytes.
const std::u32string kTitle = U"ФИЛЬТР  НЧ";
// The title is padded on the left and ends with CR LF. A one-cell line such as x gets 38 spaces
// instead.
const std::string kTitleCopy = std::string(34, ' ') + "\x94\x88\x8B\x9C\x92\x90  \x8D\x97" + "\r\n";

// With the copy flags at their default, the channel neither queries the status nor writes, not
// even for startPrintedReport. writeToPrinter returns false.
TEST_F(CopyChannelTest, BothFlagsOffTouchNothing) {
  CopyChannel& ch = channel();
  playStatus({0x38});
  ch.startPrintedReport();
  ch.copyLine(kTitle);
  ch.checkPrinter();
  EXPECT_EQ(queries_, 0);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(slurp(printerPath_), "");
  EXPECT_FALSE(ch.writeToPrinter("x"));
}

// The status is queried once for each copied line but not by startPrintedReport, whose bytes open
// the printer copy. Status 0x10 lets both lines through with no alert.
TEST_F(CopyChannelTest, BusyButSelectedPrintsWithoutPrompt) {
  CopyChannel& ch = channel();
  settings_.copy = kCopyToPrinter;
  playStatus({0x10});
  ch.startPrintedReport();
  ch.copyLine(kTitle);
  ch.copyLine(U"x");
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(queries_, 2);  // once per line
  EXPECT_EQ(slurp(printerPath_), "\x1B\x40\r\n" + kTitleCopy + std::string(38, ' ') + "x\r\n");
}

// For each status, the first two queries are not ready and each Enter asks again. 0x38 shows
// message 9 and the others show message 14. 0x90 on the third query lets the line print and leaves
// printing on.
TEST_F(CopyChannelTest, NotReadyStatusesPromptUntilReadyOrGivenUp) {
  struct Case {
    std::uint8_t status;
    int message;
  };
  // channel() is rebuilt on each pass, so the script and the alert answers start over. queries_
  // keeps counting across passes but is not checked here.
  for (const Case c : {Case{0x38, 9}, Case{0xD0, 14}, Case{0x08, 14}, Case{0x30, 14}}) {
    SCOPED_TRACE(int(c.status));
    alerts_.clear();
    settings_.copy = kCopyToPrinter;
    CopyChannel& ch = channel();
    // Enter asks again; the printer is ready on the third query.
    playStatus({c.status, c.status, 0x90});
    answers_ = {0, 0};
    ch.copyLine(U"y");
    EXPECT_EQ(alerts_, (std::vector<Alert>{{c.message, 1}, {c.message, 1}}));
    EXPECT_TRUE(ch.copyToPrinter());
  }
}

// Esc at the first alert clears only kCopyToPrinter, for the rest of the run. No further status
// query or alert follows, not even from checkPrinter, while the file keeps receiving every line.
TEST_F(CopyChannelTest, EscAtThePromptStopsPrintingForTheRestOfTheRun) {
  CopyChannel& ch = channel();
  openFile();
  settings_.copy |= kCopyToPrinter;
  playStatus({0x38});
  answers_ = {1};
  ch.startPrintedReport();  // the initialise bytes go before any check
  ch.copyLine(kTitle);
  ch.copyLine(U"x");
  ch.checkPrinter();  // as a plot would
  EXPECT_EQ(alerts_, (std::vector<Alert>{{9, 1}}));
  EXPECT_EQ(queries_, 1);
  EXPECT_EQ(settings_.copy, kCopyToFile);
  EXPECT_EQ(slurp(printerPath_), "\x1B\x40\r\n");
  // The line at which printing was given up still reaches the file.
  EXPECT_EQ(slurp(filePath_), kTitleCopy + std::string(38, ' ') + "x\r\n");
}

// On Linux every write to /dev/full fails, so each attempt raises message 9. The retry fails
// again, then Esc drops printing while the file copy carries on.
TEST_F(CopyChannelTest, FullPrinterAlertsAndEscSwitchesItOff) {
  CopyChannel& ch = channel("/dev/full");
  openFile();
  settings_.copy |= kCopyToPrinter;
  answers_ = {0, 1};  // retry once, then give up
  ch.copyLine(kTitle);
  EXPECT_EQ(alerts_, (std::vector<Alert>{{9, 1}, {9, 1}}));
  EXPECT_EQ(settings_.copy, kCopyToFile);
  ch.copyLine(U"x");
  EXPECT_EQ(alerts_.size(), 2u);
  EXPECT_EQ(slurp(filePath_), kTitleCopy + std::string(38, ' ') + "x\r\n");
  EXPECT_FALSE(ch.writeToPrinter("more"));
}

// A failing report file alerts with message 10 and second number 2. Esc closes the file and clears
// kCopyToFile, and both that line and later ones still reach the printer.
TEST_F(CopyChannelTest, FullReportFileAlertsAndEscClosesItAndCarriesOn) {
  CopyChannel& ch = channel();
  ASSERT_EQ(file_.create("/dev/full"), 0);
  settings_.copy = kCopyToFile | kCopyToPrinter;
  playStatus({0x90});
  answers_ = {1};
  ch.copyLine(kTitle);
  EXPECT_EQ(alerts_, (std::vector<Alert>{{10, 2}}));
  EXPECT_EQ(settings_.copy, kCopyToPrinter);
  EXPECT_FALSE(file_.isOpen());
  ch.copyLine(U"x");  // the printer goes on
  EXPECT_EQ(slurp(printerPath_), kTitleCopy + std::string(38, ' ') + "x\r\n");
}

// The FIFO has no reader at the first write, so the write fails with message 14. onAlert_ opens a
// non-blocking reader before Enter is returned, and the retry delivers the line's 41 bytes: 38
// spaces, x, CR and LF.
TEST_F(CopyChannelTest, EnterRetriesAFailedWriteOnceTheFifoHasAReader) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CopyChannel& ch = channel(fifo.string());
  settings_.copy = kCopyToPrinter;
  playStatus({0x90});
  int reader = -1;
  answers_ = {0};
  onAlert_ = [&] { reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); };
  ch.copyLine(U"x");
  ASSERT_GE(reader, 0);
  EXPECT_EQ(alerts_, (std::vector<Alert>{{14, 1}}));  // no reader: ENXIO
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 41);
  EXPECT_EQ(std::string(buf, 41), std::string(38, ' ') + "x\r\n");
  ::close(reader);
}

// With no open report file, the file flag is cleared quietly on the first line and no alert is
// shown.
TEST_F(CopyChannelTest, CopyToFileNeverCountsWithoutAnOpenFile) {
  CopyChannel& ch = channel();
  settings_.copy = kCopyToFile;
  ch.copyLine(kTitle);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(settings_.copy, 0);
}

// writeToPrinter passes the bytes through unchanged, zero byte included. That is why the string is
// built with an explicit length of 9.
TEST_F(CopyChannelTest, HardcopyBytesGoRawToThePrinter) {
  CopyChannel& ch = channel();
  settings_.copy = kCopyToPrinter;
  const std::string bytes("\x1B\x33\x18\x1B\x4C\x02\x00\xFF\x80", 9);
  EXPECT_TRUE(ch.writeToPrinter(bytes));
  EXPECT_EQ(slurp(printerPath_), bytes);
}

}  // namespace
}  // namespace iir::reports
