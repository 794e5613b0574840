// The plot commands of the menu: the magnitude plot after its range dialog,
// and the step and impulse responses.
#pragma once

#include "session/app_options.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"

namespace iir::plots {

// 110: the plot range dialog over state's plot settings, then the magnitude plot.
void runPlotRangeDialog(SharedState& state, const AppOptions& options,
                        reports::CopyChannel& channel);
// 111 (step = true) and 112 (step = false).
void runTimeResponse(bool step, const SharedState& state, const AppOptions& options,
                     reports::CopyChannel& channel);

}  // namespace iir::plots
