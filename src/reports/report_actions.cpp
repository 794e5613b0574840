#include "reports/report_actions.hpp"

#include <optional>

#include "realise/realise.hpp"
#include "reports/modes_dialog.hpp"
#include "reports/text_reports.hpp"
#include "shell/alert.hpp"
#include "tui/program.hpp"

namespace iir::reports {

void runModesDialog(SharedState& state, device::ReportFile& file) {
  const std::optional<int> wordLength =
      runModes(tui::program().desktop(), state.ModeSettings, file,
               [](int message, int drive) { return ShowAlert(message, drive); });
  // Re-quantising also rebuilds the ROM map; the section table, and with it
  // the coefficient table, stays as designed.
  if (wordLength && state.hasDesign()) {
    state.CurrentFilter = quantised(*state.CurrentFilter, *wordLength);
  }
}

void runParametersReport(const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showParametersReport(tui::program().desktop(), channel, *state.CurrentFilter, state.DesignEdges);
}

void runCoefficientTable(const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showCoefficientTable(tui::program().desktop(), channel, *state.CurrentFilter);
}

void runRomMapReport(const SharedState& state, CopyChannel& channel) {
  if (!state.hasDesign()) return;
  showRomMapReport(tui::program().desktop(), channel, *state.CurrentFilter);
}

}  // namespace iir::reports
