/*
 * Copies report lines and plot bytes to the printer and the report file, as the copy bits in the
 * shared mode settings say. Every write passes through deliver, which shows an alert on failure
 * and retries until the bytes are out or the user gives up. Giving up clears that target's bit,
 * and for the file also closes it, so later calls skip the target without asking again.
 */
#include "session/copy_channel.hpp"

#include <string>
#include <utility>

#include "device/device_alerts.hpp"
#include "report_text/cp866.hpp"
#include "report_text/report_lines.hpp"

namespace iir::reports {

using device::OutputKind;

CopyChannel::CopyChannel(ModeSettingsRecord& settings, device::Printer& printer,
                         device::ReportFile& file, AlertFunction alert)
    : settings_(settings), printer_(printer), file_(file), alert_(std::move(alert)) {}

bool CopyChannel::copyToFile() const {
  if ((settings_.copy & kCopyToFile) == 0) return false;
  // The flag without an open file would be a write into nothing; the modes
  // dialog never leaves it so, and if it ever happens the flag goes.
  if (!file_.isOpen()) {
    // The method is const, but the settings are reached through a reference, so the flag can still
    // be cleared here.
    settings_.copy &= static_cast<std::uint16_t>(~kCopyToFile);
    return false;
  }
  return true;
}

void CopyChannel::checkPrinter() {
  // Retry asks for the status again; giving up clears the printer bit, which ends the loop.
  while (copyToPrinter()) {
    const auto message = device::readinessAlert(printer_.status());
    if (!message) return;
    if (alert_(device::alertNumber(*message), device::kPrinterDrive) == AlertAnswer::GiveUp)
      switchOff(OutputKind::Printer);
  }
}

void CopyChannel::startPrintedReport() {
  if (copyToPrinter()) deliver(OutputKind::Printer, text::kPrinterInitialise);
}

void CopyChannel::copyLine(std::u32string_view line) {
  checkPrinter();
  if (!copyToPrinter() && !copyToFile()) return;
  // The line is converted once, and the same bytes go to both targets.
  const std::string bytes = text::toCp866(text::copyForm(line));
  if (copyToPrinter()) deliver(OutputKind::Printer, bytes);
  if (copyToFile()) deliver(OutputKind::ReportFile, bytes);
}

bool CopyChannel::writeToPrinter(std::string_view bytes) {
  return copyToPrinter() && deliver(OutputKind::Printer, bytes);
}

bool CopyChannel::deliver(OutputKind kind, std::string_view bytes) {
  const bool printer = kind == OutputKind::Printer;
  const int drive = printer ? device::kPrinterDrive : device::kReportFileDrive;
  while (true) {
    const device::WriteResult result = printer ? printer_.write(bytes) : file_.write(bytes);
    // What went out stays out; a retry sends only the rest.
    bytes.remove_prefix(result.written);
    if (result.ok()) return true;
    if (alert_(device::alertNumber(device::writeErrorAlert(result.error, kind)), drive) ==
        AlertAnswer::GiveUp) {
      switchOff(kind);
      return false;
    }
  }
}

void CopyChannel::switchOff(OutputKind kind) {
  if (kind == OutputKind::Printer) {
    settings_.copy &= static_cast<std::uint16_t>(~kCopyToPrinter);
  } else {
    settings_.copy &= static_cast<std::uint16_t>(~kCopyToFile);
    file_.close();
  }
}

}  // namespace iir::reports
