// The report file: created anew, appended to, closed; write errors keep what
// was written.
#include "device/report_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/output.hpp"
#include "support/files.hpp"

namespace iir::device {
namespace {

namespace fs = std::filesystem;

using ::iir::testing::slurp;

class ReportFileTest : public ::testing::Test {
 protected:
  ::iir::testing::ScratchFolder scratch_{"iir_report_"};
  // dir_ is declared after scratch_ so that the folder exists before its path is read; swapping
  // the two members would read the path of an unconstructed folder.
  fs::path dir_ = scratch_.path();
};

// The file already holds an older report; create must truncate it, so it reads empty before the
// first write.
TEST_F(ReportFileTest, CreateTruncatesAndWritesAppendInOrder) {
  const fs::path path = dir_ / "vord.out";
  { std::ofstream(path, std::ios::binary) << "earlier report\r\n"; }
  ReportFile file;
  EXPECT_FALSE(file.isOpen());
  ASSERT_EQ(file.create(path.string()), 0);
  EXPECT_TRUE(file.isOpen());
  EXPECT_EQ(slurp(path), "");
  ASSERT_TRUE(file.write("one\r\n").ok());
  ASSERT_TRUE(file.write("two\r\n").ok());
  // Unbuffered: the lines are in the file before it is closed.
  EXPECT_EQ(slurp(path), "one\r\ntwo\r\n");
  file.close();
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(slurp(path), "one\r\ntwo\r\n");
}

TEST_F(ReportFileTest, RecreatingClosesTheOldFileAndStartsEmpty) {
  ReportFile file;
  ASSERT_EQ(file.create((dir_ / "a").string()), 0);
  ASSERT_TRUE(file.write("a\r\n").ok());
  // A second create on the same path closes the first handle and truncates again, leaving only
  // "b".
  ASSERT_EQ(file.create((dir_ / "a").string()), 0);
  ASSERT_TRUE(file.write("b\r\n").ok());
  EXPECT_EQ(slurp(dir_ / "a"), "b\r\n");
}

TEST_F(ReportFileTest, NamesAreOpenedAsGivenWithoutAShell) {
  ReportFile file;
  const std::string odd = "x; touch pwned $(id) `id`";
  const fs::path cwd = fs::current_path();
  // The relative name lands in the scratch folder. The old directory is restored before the
  // ASSERT, so an early return cannot leave later tests in the wrong directory.
  fs::current_path(dir_);
  const int err = file.create(odd);
  fs::current_path(cwd);
  ASSERT_EQ(err, 0);
  EXPECT_TRUE(fs::exists(dir_ / odd));
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

// Failures come back as errno values and leave the file closed: a missing parent gives ENOENT, an
// empty name ENOENT, a directory EISDIR.
TEST_F(ReportFileTest, CreationFailuresReturnErrno) {
  ReportFile file;
  EXPECT_EQ(file.create((dir_ / "no" / "such" / "dir").string()), ENOENT);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.create(""), ENOENT);
  EXPECT_EQ(file.create(dir_.string()), EISDIR);
}

TEST_F(ReportFileTest, WriteWithoutOpenFileAndToAFullDevice) {
  ReportFile file;
  // Writing before any create gives EBADF. /dev/full opens fine, but each write fails with ENOSPC
  // and nothing is counted as written.
  EXPECT_EQ(file.write("x").error, EBADF);
  ASSERT_EQ(file.create("/dev/full"), 0);
  const WriteResult r = file.write("x\r\n");
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(r.written, 0u);
}

TEST(WriteAll, ReportsHowFarAPartialWriteGot) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::string big(static_cast<std::size_t>(capacity) + 100, 'z');
  // The non-blocking pipe takes exactly its capacity, then writeAll stops at EAGAIN. With a
  // 65536-byte pipe, 65636 bytes are offered, 65536 are reported written and 100 are left.
  const WriteResult r = writeAll(fds[1], big);
  EXPECT_EQ(r.error, EAGAIN);
  EXPECT_EQ(r.written, static_cast<std::size_t>(capacity));
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace iir::device
