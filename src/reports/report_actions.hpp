// The menu's report commands: the modes dialog and the three text reports.
#pragma once

#include "device/report_file.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"
#include "tui/program.hpp"

namespace iir::reports {

// 109: the modes dialog over state's mode settings on the program's desktop,
// its alerts on the program's alert line; a new word length re-quantises the
// current design.
void runModesDialog(tui::Program& program, SharedState& state, device::ReportFile& file);
// 113, 114, 115: the three text reports of the current design in a window on
// `desktop`, copied through channel.
void runParametersReport(tui::Group& desktop, const SharedState& state, CopyChannel& channel);
void runCoefficientTable(tui::Group& desktop, const SharedState& state, CopyChannel& channel);
void runRomMapReport(tui::Group& desktop, const SharedState& state, CopyChannel& channel);

}  // namespace iir::reports
