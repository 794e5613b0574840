// The report file: a plain file that collects the copies of the text
// reports, created anew (empty) whenever the user asks for it.
#pragma once

#include <string>
#include <string_view>

#include "device/output.hpp"

namespace iir::device {

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Closes the current file (an error is ignored), then creates name anew,
  // truncated, relative to the working directory. The name is opened as
  // given and never passes through a shell. Returns 0 or the errno.
  int create(const std::string& name);

  // Appends bytes; EBADF when no file is open.
  WriteResult write(std::string_view bytes);

  // Closes the file if one is open; an error on closing is ignored.
  void close();

  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace iir::device
