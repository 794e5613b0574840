// The menu's report commands: the modes dialog and the three text reports.
#pragma once

#include "device/report_file.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"

namespace iir::reports {

// 109: the modes dialog over state's mode settings; a new word length
// re-quantises the current design.
void runModesDialog(SharedState& state, device::ReportFile& file);
// 113, 114, 115: the three text reports of the current design, copied
// through channel.
void runParametersReport(const SharedState& state, CopyChannel& channel);
void runCoefficientTable(const SharedState& state, CopyChannel& channel);
void runRomMapReport(const SharedState& state, CopyChannel& channel);

}  // namespace iir::reports
