// The plot commands of the menu: the magnitude plot after its range dialog,
// and the step and impulse responses, shown through the session's presenter.
#pragma once

#include "plot_screens/terminal_plot_output.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"
#include "tui/program.hpp"

namespace iir::plots {

// 110: the plot range dialog over state's plot settings in `program`, then
// the magnitude plot.
void runPlotRangeDialog(tui::Program& program, SharedState& state, TerminalPresenter& presenter,
                        reports::CopyChannel& channel);
// 111 (step = true) and 112 (step = false).
void runTimeResponse(tui::Program& program, bool step, const SharedState& state,
                     TerminalPresenter& presenter, reports::CopyChannel& channel);

}  // namespace iir::plots
