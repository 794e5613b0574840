// The plot commands of the menu: the magnitude plot after its range dialog,
// and the step and impulse responses.
#include <optional>

#include "plots/plot_range.hpp"
#include "plots/plot_range_dialog.hpp"
#include "plots/response_plots.hpp"
#include "plots/terminal_plot_output.hpp"
#include "reports/copy_channel.hpp"
#include "shell/actions.hpp"
#include "shell/alert.hpp"
#include "shell/shell.hpp"
#include "tui/program.hpp"

namespace iir {

namespace {
// Codes handed to ShowAlert when plotTimeResponse reports that the time response cannot be
// plotted.
constexpr int kAlertWordTooShort = 16;
constexpr int kAlertDrive = 1;
}  // namespace

// Does nothing without a design. The dialog lives in its own block so it is gone before the plot
// is drawn. Cancelling returns before storeValues, and the range is read back from
// state.PlotSettings only after storeValues, so the values checked are the ones just stored.
void runPlotRangeDialog() {
  SharedState& state = sharedState();
  if (!state.hasDesign()) return;
  std::optional<plots::MagnitudeRange> range;
  {
    plots::PlotRangeDialog dialog(state.PlotSettings, state.SpecSettings.approximation);
    if (tui::execView(dialog) != tui::cmOK) return;
    dialog.storeValues();
    range = plots::acceptPlotRange(state.PlotSettings, state.SpecSettings.approximation);
  }
  // A rejected range draws nothing, but the stored dialog values remain.
  if (!range) return;
  reports::CopyChannel& channel = reports::copyChannel();
  // The printer is checked before the output that prints copies through this channel is built.
  channel.checkPrinter();
  plots::TerminalPlotOutput output(tui::program(), appOptions(), &channel);
  plots::plotMagnitude(*state.CurrentFilter, *range, output);
}

void runTimeResponse(bool step) {
  SharedState& state = sharedState();
  if (!state.hasDesign()) return;
  reports::CopyChannel& channel = reports::copyChannel();
  channel.checkPrinter();
  plots::TerminalPlotOutput output(tui::program(), appOptions(), &channel);
  // The step or impulse page goes through the same output as the magnitude plot; a false result
  // draws nothing and only raises the alert.
  if (!plots::plotTimeResponse(*state.CurrentFilter, step, output)) {
    ShowAlert(kAlertWordTooShort, kAlertDrive);
  }
}

}  // namespace iir
