// Raw byte output to a file descriptor, as the printer and the report file
// use it: unbuffered, so every line reaches the device when it is put.
#pragma once

#include <cstddef>
#include <string_view>

namespace iir::device {

// What one write attempt achieved: the bytes that went out, and 0 or the
// errno that stopped the rest.
struct WriteResult {
  std::size_t written = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// Writes all of bytes to fd, resuming after partial writes and EINTR.
// Stops at the first other error; `written` then says how far it got, so
// a retry can continue with the rest and nothing goes out twice.
WriteResult writeAll(int fd, std::string_view bytes);

}  // namespace iir::device
