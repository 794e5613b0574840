/*
 * Maps a printer status byte, or the errno of a failed write, to the alert-line message that
 * reports it.
 */
#include "device/device_alerts.hpp"

#include <cerrno>

#include "device/printer.hpp"

namespace iir::device {

std::optional<DeviceAlert> readinessAlert(std::uint8_t status) {
  // Busy still means selected, so only statuses other than ready and busy raise an alert.
  if (status == kStatusReady || status == kStatusBusy) return std::nullopt;
  if (status == kStatusOutOfPaper) return DeviceAlert::OutOfPaper;
  return DeviceAlert::NoPrinter;
}

DeviceAlert writeErrorAlert(int err, OutputKind kind) {
  if (kind == OutputKind::Printer) return err == ENOSPC ? DeviceAlert::OutOfPaper : DeviceAlert::NoPrinter;
  switch (err) {
    case EROFS:
    case EACCES:
    case EPERM:
      return DeviceAlert::WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return DeviceAlert::WriteFault;
    // Any errno not grouped above, such as ENOENT, reads as a general failure.
    default:
      return DeviceAlert::GeneralFailure;
  }
}

}  // namespace iir::device
