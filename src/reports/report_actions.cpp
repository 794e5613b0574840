// The menu's report actions over the program's shared state: the modes
// dialog and the three text reports, with the one printer and report file.
#include <optional>

#include "realise/realise.hpp"
#include "reports/copy_channel.hpp"
#include "reports/modes_dialog.hpp"
#include "reports/text_reports.hpp"
#include "shell/actions.hpp"
#include "shell/alert.hpp"
#include "shell/shell.hpp"
#include "tui/program.hpp"

namespace iir {

namespace reports {

device::Printer& printer() {
  // Constructing it opens nothing: the path is opened on first use.
  static device::Printer thePrinter(appOptions().printerPath);
  return thePrinter;
}

device::ReportFile& reportFile() {
  static device::ReportFile theFile;
  return theFile;
}

CopyChannel& copyChannel() {
  static CopyChannel theChannel(sharedState().ModeSettings, printer(), reportFile(),
                                [](int message, int drive) { return ShowAlert(message, drive); });
  return theChannel;
}

}  // namespace reports

void runModesDialog() {
  SharedState& state = sharedState();
  const std::optional<int> wordLength =
      reports::runModes(tui::program().desktop(), state.ModeSettings, reports::reportFile(),
                        [](int message, int drive) { return ShowAlert(message, drive); });
  // Re-quantising also rebuilds the ROM map; the section table, and with it
  // the coefficient table, stays as designed.
  if (wordLength && state.hasDesign()) quantise(*state.CurrentFilter, *wordLength);
}

void runParametersReport() {
  const SharedState& state = sharedState();
  if (!state.hasDesign()) return;
  reports::showParametersReport(tui::program().desktop(), reports::copyChannel(),
                                *state.CurrentFilter, state.DesignEdges);
}

void runCoefficientTable() {
  const SharedState& state = sharedState();
  if (!state.hasDesign()) return;
  reports::showCoefficientTable(tui::program().desktop(), reports::copyChannel(),
                                *state.CurrentFilter);
}

void runRomMapReport() {
  const SharedState& state = sharedState();
  if (!state.hasDesign()) return;
  reports::showRomMapReport(tui::program().desktop(), reports::copyChannel(), *state.CurrentFilter);
}

void closeReportFile() { reports::reportFile().close(); }

}  // namespace iir
