// The printer: a path (a parallel or USB printer device, a regular file or a
// FIFO), opened on first use and then kept open for the rest of the run, with
// the PC BIOS status byte as the readiness test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "device/output.hpp"

namespace iir::device {

// Status bytes in the layout of the BIOS printer service: bit 7 not busy,
// bit 6 acknowledge, bit 5 out of paper, bit 4 selected, bit 3 I/O error.
inline constexpr std::uint8_t kStatusReady = 0x90;       // not busy, selected
inline constexpr std::uint8_t kStatusBusy = 0x10;        // busy, selected
inline constexpr std::uint8_t kStatusOutOfPaper = 0x38;  // paper out, selected, I/O error
inline constexpr std::uint8_t kStatusNoPrinter = 0x08;   // I/O error, nothing selected

// The BIOS status from the parallel port's status register (as the lp
// driver's LPGETSTATUS returns it): the BIOS keeps bits 7..3 and inverts the
// two active-low lines, nAck and nError.
constexpr std::uint8_t biosStatusFromPort(std::uint8_t port) {
  return static_cast<std::uint8_t>((port & 0xF8) ^ 0x48);
}

// Where the status byte comes from; tests put in their own.
class PrinterStatusSource {
 public:
  virtual ~PrinterStatusSource() = default;
  virtual std::uint8_t status() = 0;
};

class Printer {
 public:
  explicit Printer(std::string path);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }

  // Replaces the device's own status with source (nullptr restores it).
  void setStatusSource(std::unique_ptr<PrinterStatusSource> source);

  // The BIOS status byte. The device's own answer opens the printer if it
  // is not open yet: an lp device is asked with LPGETSTATUS; a regular
  // file, a FIFO with a reader or another writable character device reads
  // as ready; anything that does not open for writing as no printer.
  std::uint8_t status();

  // Writes raw bytes, opening the printer first if needed. After an error
  // the printer is closed, so a retry opens it afresh (a FIFO's new reader,
  // a printer switched back on).
  WriteResult write(std::string_view bytes);

 private:
  int open();  // 0 or errno
  void close();
  std::uint8_t deviceStatus();

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<PrinterStatusSource> statusSource_;
};

}  // namespace iir::device
