// Which alert-line message reports a device condition: the printer's status
// before a line or a plot, and a failed write to the printer or the report
// file (the messages of the critical-error table).
#pragma once

#include <cstdint>
#include <optional>

namespace iir::device {

// The device conditions, by their number in the alert line's table.
enum class DeviceAlert : int {
  WriteProtected = 0,   // "Диск %c защищен от записи"
  OutOfPaper = 9,       // "Бумажки не найдется?"
  WriteFault = 10,      // "Ошибка записи на диск %c"
  GeneralFailure = 12,  // "Аппаратная ошибка на диске %c"
  NoPrinter = 14,       // "А где же принтер?"
};
constexpr int alertNumber(DeviceAlert alert) { return static_cast<int>(alert); }

// Drive numbers for the alert's "%c" (letter A plus the number): the
// printer's texts have no drive; the report file lives on the working drive.
inline constexpr int kPrinterDrive = 1;
inline constexpr int kReportFileDrive = 2;

// No alert for 90h (not busy, selected) and 10h (busy, selected); 38h is
// out of paper; any other status, no printer included, asks for the printer.
std::optional<DeviceAlert> readinessAlert(std::uint8_t status);

enum class OutputKind { Printer, ReportFile };

// The message for a write that failed with errno err. The printer is a
// character device: out of paper (the lp driver's ENOSPC) gives 9, every
// other error 14 (no printer). The report file is a disk file: a read-only file system
// or a refused permission reads as write protection, a full disk, quota or
// size limit and an I/O error as a write fault, anything else as a general
// failure.
DeviceAlert writeErrorAlert(int err, OutputKind kind);

}  // namespace iir::device
