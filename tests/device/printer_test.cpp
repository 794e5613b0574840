// The printer device: status bytes from the port register, files, FIFOs and
// character devices as printers, lazy opening, and write errors.
#include "device/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/device_alerts.hpp"
#include "support/files.hpp"

namespace iir::device {
namespace {

namespace fs = std::filesystem;

using ::iir::testing::slurp;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGPIPE, SIG_IGN);  // as the application does
  }
  ::iir::testing::ScratchFolder scratch_{"iir_device_"};
  fs::path dir_ = scratch_.path();
};

struct PortCase {
  std::uint8_t port;
  std::uint8_t bios;
};

TEST(PrinterStatus, PortRegisterMapsToBiosBits) {
  // nAck (bit 6) and nError (bit 3) are active low on the port and inverted
  // by the BIOS; the low three bits are not status.
  const PortCase cases[] = {
      {0xDF, 0x90},  // idle, selected, no error: ready
      {0x5F, 0x10},  // busy, selected: still ready
      {0x77, 0x38},  // busy, paper out, selected, error: out of paper
      {0x87, 0xC8},  // not busy, but off-line with an error
      {0x00, 0x48},  // all lines low: no printer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(biosStatusFromPort(c.port), c.bios) << std::hex << int(c.port);
  }
}

TEST(PrinterStatus, ReadinessPromptForEachStatus) {
  EXPECT_EQ(readinessAlert(0x90), std::nullopt);
  EXPECT_EQ(readinessAlert(0x10), std::nullopt);
  EXPECT_EQ(readinessAlert(0x38), DeviceAlert::OutOfPaper);
  for (std::uint8_t s : {0xD0, 0x00, 0x30, 0x18, 0x80, int(kStatusNoPrinter)}) {
    EXPECT_EQ(readinessAlert(s), DeviceAlert::NoPrinter) << std::hex << int(s);
  }
}

TEST(PrinterStatus, WriteErrorMessages) {
  struct Case {
    int err;
    OutputKind kind;
    DeviceAlert message;
  };
  const Case cases[] = {
      {EROFS, OutputKind::ReportFile, DeviceAlert::WriteProtected},
      {ENOSPC, OutputKind::ReportFile, DeviceAlert::WriteFault},
      {EIO, OutputKind::ReportFile, DeviceAlert::WriteFault},
      {EFBIG, OutputKind::ReportFile, DeviceAlert::WriteFault},
      {EDQUOT, OutputKind::ReportFile, DeviceAlert::WriteFault},
      {EBADF, OutputKind::ReportFile, DeviceAlert::GeneralFailure},
      {ENXIO, OutputKind::Printer, DeviceAlert::NoPrinter},
      {ENODEV, OutputKind::Printer, DeviceAlert::NoPrinter},
      {EPIPE, OutputKind::Printer, DeviceAlert::NoPrinter},
      {EIO, OutputKind::Printer, DeviceAlert::NoPrinter},
      {ENOSPC, OutputKind::Printer, DeviceAlert::OutOfPaper},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeErrorAlert(c.err, c.kind), c.message) << c.err;
  }
}

using PrinterFile = TempDir;

TEST_F(PrinterFile, RegularFileIsReadyAndOpenedOnlyOnUse) {
  const fs::path path = dir_ / "lp.out";
  { std::ofstream(path, std::ios::binary) << "kept"; }
  Printer printer(path.string());
  EXPECT_FALSE(printer.isOpen());
  EXPECT_EQ(printer.status(), kStatusReady);
  EXPECT_TRUE(printer.isOpen());
  ASSERT_TRUE(printer.write("\x1B\x40\r\n").ok());
  ASSERT_TRUE(printer.write(std::string("a\0b\r\n", 5)).ok());
  EXPECT_EQ(slurp(path), std::string("kept\x1B\x40\r\na\0b\r\n", 13));
}

TEST_F(PrinterFile, MissingPathIsNoPrinterAndNothingIsCreated) {
  const fs::path path = dir_ / "absent";
  Printer printer(path.string());
  EXPECT_EQ(printer.status(), kStatusNoPrinter);
  const WriteResult r = printer.write("x");
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_EQ(r.written, 0u);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PrinterFile, DirectoryIsNoPrinter) {
  Printer printer(dir_.string());
  EXPECT_EQ(printer.status(), kStatusNoPrinter);
}

TEST_F(PrinterFile, FifoNeedsAReaderAndRecoversAfterOneReturns) {
  const fs::path path = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  Printer printer(path.string());
  EXPECT_EQ(printer.status(), kStatusNoPrinter);  // no reader: does not block
  EXPECT_EQ(printer.write("x").error, ENXIO);

  int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(printer.status(), kStatusReady);
  ASSERT_TRUE(printer.write("line\r\n").ok());
  char buf[16] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "line\r\n");
  ::close(reader);

  // The reader went away: the write fails (EPIPE, SIGPIPE ignored), and the
  // retry after a new reader appears reopens the FIFO.
  EXPECT_EQ(printer.write("lost").error, EPIPE);
  EXPECT_FALSE(printer.isOpen());
  reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(printer.write("again").ok());
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  ::close(reader);
}

TEST(PrinterDevice, CharacterDevicesWithoutLpStatusReadAsReady) {
  Printer null("/dev/null");
  EXPECT_EQ(null.status(), kStatusReady);
  EXPECT_TRUE(null.write("x").ok());

  Printer full("/dev/full");
  EXPECT_EQ(full.status(), kStatusReady);
  const WriteResult r = full.write("x");
  EXPECT_EQ(r.error, ENOSPC);
  EXPECT_EQ(writeErrorAlert(r.error, OutputKind::Printer), DeviceAlert::OutOfPaper);
}

class FixedStatus : public PrinterStatusSource {
 public:
  explicit FixedStatus(std::uint8_t s, int* calls) : s_(s), calls_(calls) {}
  std::uint8_t status() override {
    ++*calls_;
    return s_;
  }

 private:
  std::uint8_t s_;
  int* calls_;
};

TEST(PrinterDevice, InjectedStatusReplacesTheDevicesAndCanBeRemoved) {
  int calls = 0;
  Printer printer("/nonexistent/lp0");
  printer.setStatusSource(std::make_unique<FixedStatus>(0x38, &calls));
  EXPECT_EQ(printer.status(), 0x38);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(printer.isOpen());  // the injected source never touches the device
  printer.setStatusSource(nullptr);
  EXPECT_EQ(printer.status(), kStatusNoPrinter);
}

}  // namespace
}  // namespace iir::device
