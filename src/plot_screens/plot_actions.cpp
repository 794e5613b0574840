/*
 * Runs the plot commands from the menu. Each command returns at once when there is no design, arms
 * the copy channel's printer check, and then draws through a terminal plot output over the
 * session's presenter. The magnitude plot first runs the range dialog modally and plots only if
 * the stored settings yield a range. The time responses raise the WordTooShort alert when
 * plotTimeResponse reports failure.
 */
#include "plot_screens/plot_actions.hpp"

#include <optional>

#include "plot_screens/plot_range_dialog.hpp"
#include "plot_screens/terminal_plot_output.hpp"
#include "plots/plot_range.hpp"
#include "plots/response_plots.hpp"
#include "shell/alert.hpp"

namespace iir::plots {

void runPlotRangeDialog(tui::Program& program, SharedState& state, TerminalPresenter& presenter,
                        reports::CopyChannel& channel) {
  if (!state.hasDesign()) return;
  std::optional<MagnitudeRange> range;
  {
    // The block ends the dialog's life before any plot output is made.
    PlotRangeDialog dialog(state.PlotSettings, state.SpecSettings.approximation);
    if (program.execView(dialog) != tui::cmOK) return;
    dialog.storeValues();
    // The range is computed again from the settings just stored; an empty result ends the command
    // without plotting.
    range = acceptPlotRange(state.PlotSettings, state.SpecSettings.approximation);
  }
  if (!range) return;
  channel.checkPrinter();
  TerminalPlotOutput output(program, presenter, &channel);
  plotMagnitude(*state.CurrentFilter, *range, output);
}

void runTimeResponse(tui::Program& program, bool step, const SharedState& state,
                     TerminalPresenter& presenter, reports::CopyChannel& channel) {
  if (!state.hasDesign()) return;
  channel.checkPrinter();
  TerminalPlotOutput output(program, presenter, &channel);
  if (!plotTimeResponse(*state.CurrentFilter, step, output)) {
    ShowAlert(&program, Alert::WordTooShort);
  }
}

}  // namespace iir::plots
