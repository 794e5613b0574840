// The copy channel: every line a text report puts is copied, centred, to the
// printer and/or the report file as the copy settings of the modes dialog
// say, in code page 866 with CR LF. The printer's readiness is checked
// before every copied line and before every plot.
//
// Output errors never end the program: the alert line names the fault,
// Enter retries the write where it stopped, Esc switches that copy target
// off (closing the report file) and the program carries on.
#pragma once

#include <functional>
#include <string_view>

#include "device/device_alerts.hpp"
#include "device/printer.hpp"
#include "device/report_file.hpp"
#include "session/alert_messages.hpp"
#include "session/settings.hpp"

namespace iir::reports {

// Shows alert `message` (with drive number `drive`) and returns the answer.
using AlertFunction = std::function<AlertAnswer(int message, int drive)>;

class CopyChannel {
 public:
  CopyChannel(ModeSettingsRecord& settings, device::Printer& printer, device::ReportFile& file,
              AlertFunction alert);

  bool copyToPrinter() const { return (settings_.copy & kCopyToPrinter) != 0; }
  // Copy to file counts only while the report file is open.
  bool copyToFile() const;

  // While copy to printer is on, asks the printer's status until it is
  // ready (90h or 10h) or the user gives up at the prompt, which switches
  // copy to printer off for the rest of the run.
  void checkPrinter();

  // Sends the printer's initialise command and CR LF, once before the first
  // line of every report; the report file gets no such start.
  void startPrintedReport();

  // The copy part of putting a result line: the readiness check, then P
  // spaces, the text and CR LF to each target that is on.
  void copyLine(std::u32string_view text);

  // Raw bytes to the printer (a plot's hardcopy); the readiness check is
  // the caller's. Returns false once printing is off (already, or given up
  // after a failed write), so the caller can stop sending.
  bool writeToPrinter(std::string_view bytes);

 private:
  bool deliver(device::OutputKind kind, std::string_view bytes);
  void switchOff(device::OutputKind kind);

  ModeSettingsRecord& settings_;
  device::Printer& printer_;
  device::ReportFile& file_;
  AlertFunction alert_;
};

}  // namespace iir::reports
