#include "device/device_alerts.hpp"

#include <cerrno>

#include "device/printer.hpp"

namespace iir::device {

std::optional<int> readinessAlert(std::uint8_t status) {
  if (status == kStatusReady || status == kStatusBusy) return std::nullopt;
  if (status == kStatusOutOfPaper) return kAlertOutOfPaper;
  return kAlertNoPrinter;
}

int writeErrorAlert(int err, OutputKind kind) {
  if (kind == OutputKind::Printer) return err == ENOSPC ? kAlertOutOfPaper : kAlertNoPrinter;
  switch (err) {
    case EROFS:
    case EACCES:
    case EPERM:
      return kAlertWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return kAlertWriteFault;
    default:
      return kAlertGeneralFailure;
  }
}

}  // namespace iir::device
