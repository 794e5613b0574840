#include "device/output.hpp"

#include <unistd.h>

#include <cerrno>

namespace iir::device {

WriteResult writeAll(int fd, std::string_view bytes) {
  WriteResult result;
  while (result.written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + result.written, bytes.size() - result.written);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A zero-length write of a non-empty buffer makes no progress: treat it
      // as the device refusing more, as a full disk does.
      result.error = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  return result;
}

}  // namespace iir::device
