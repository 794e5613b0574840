#include "device/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace iir::device {

namespace {
// The usblp driver answers LPGETSTATUS with the USB printer class status,
// which has the parallel layout for paper, select and error but no busy line.
constexpr unsigned kUsbPrinterMajor = 180;
}  // namespace

Printer::Printer(std::string path) : path_(std::move(path)) {}

Printer::~Printer() { close(); }

void Printer::setStatusSource(std::unique_ptr<PrinterStatusSource> source) {
  statusSource_ = std::move(source);
}

std::uint8_t Printer::status() { return statusSource_ ? statusSource_->status() : deviceStatus(); }

int Printer::open() {
  if (fd_ >= 0) return 0;
  // Non-blocking, so a FIFO without a reader fails at once (ENXIO) instead
  // of waiting; appending, so a file used as printer keeps what it holds.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    ::close(fd);  // a disk or the like is no printer
    return ENODEV;
  }
  // Writes wait for the device like any printer output.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return 0;
}

void Printer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint8_t Printer::deviceStatus() {
  if (open() != 0) return kStatusNoPrinter;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return kStatusNoPrinter;
  if (!S_ISCHR(st.st_mode)) return kStatusReady;
  int port = 0;
  if (::ioctl(fd_, LPGETSTATUS, &port) != 0) {
    // Not an lp device (a terminal, /dev/null, a serial line): it took the
    // open for writing, which is all we can know of it.
    if (errno == ENOTTY || errno == EINVAL) return kStatusReady;
    close();
    return kStatusNoPrinter;
  }
  if (major(st.st_rdev) == kUsbPrinterMajor) port |= 0x80;
  return biosStatusFromPort(static_cast<std::uint8_t>(port));
}

WriteResult Printer::write(std::string_view bytes) {
  if (const int err = open(); err != 0) return WriteResult{0, err};
  const WriteResult result = writeAll(fd_, bytes);
  if (!result.ok()) close();
  return result;
}

}  // namespace iir::device
