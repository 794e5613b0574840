/*
 * Connects the menu's report commands to the shared state: the modes dialog may re-quantise the
 * current design to the confirmed word length, and each text report is built from the current
 * design and sent through the copy channel, doing nothing while there is no design or the stored
 * record was refused.
 */
#include "reports/report_actions.hpp"

#include <optional>

#include "realise/realise.hpp"
#include "reports/modes_dialog.hpp"
#include "reports/text_reports.hpp"
#include "shell/alert.hpp"

namespace iir::reports {

void runModesDialog(tui::Program& program, SharedState& state, device::ReportFile& file) {
  // The dialog's alerts go to the program's alert line; a cancelled dialog yields no value, so the
  // design is left untouched.
  const std::optional<int> wordLength =
      runModes(program.desktop(), state.ModeSettings, file,
               [&program](int message, int drive) { return ShowAlert(&program, message, drive); });
  // Re-quantising also rebuilds the ROM map; the section table, and with it
  // the coefficient table, stays as designed.
  if (wordLength && state.hasDesign()) {
    state.CurrentFilter = quantised(*state.CurrentFilter, *wordLength);
  }
}

void runParametersReport(tui::Group& desktop, const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showParametersReport(desktop, channel, *state.CurrentFilter);
}

void runCoefficientTable(tui::Group& desktop, const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showCoefficientTable(desktop, channel, *state.CurrentFilter);
}

void runRomMapReport(tui::Group& desktop, const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showRomMapReport(desktop, channel, *state.CurrentFilter);
}

}  // namespace iir::reports
