/*
 * Holds one descriptor for the report file: create() replaces any open one, write() hands bytes to
 * writeAll, and close() releases it.
 */
#include "device/report_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace iir::device {

ReportFile::~ReportFile() { close(); }

int ReportFile::create(const std::string& name) {
  close();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  // On failure fd_ stays -1, because close() already ran.
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

WriteResult ReportFile::write(std::string_view bytes) {
  if (fd_ < 0) return WriteResult{0, EBADF};
  return writeAll(fd_, bytes);
}

void ReportFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace iir::device
