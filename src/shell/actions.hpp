// The actions the menu dispatches to. Each is modal: it returns when its
// dialog, window or plot has been closed.
#pragma once

#include "tui/events.hpp"

namespace iir {

// 107: the specification dialog and the design. `event` holds the menu
// command when called; on an accepted design the dialog turns it into the key
// press Alt-P (open the result menu), on a design with too many sections into
// F2 (open the dialog again); the dispatcher then handles that key.
void runSpecificationDialog(tui::Event& event);
// 109: the modes dialog.
void runModesDialog();
// 110: the plot range dialog and the magnitude plot.
void runPlotRangeDialog();
// 111 (step = true) and 112 (step = false).
void runTimeResponse(bool step);
// 113, 114, 115: the three text reports.
void runParametersReport();
void runCoefficientTable();
void runRomMapReport();
// Closes the report file at exit; any failure is ignored.
void closeReportFile();

// Enables the result commands 109..115 (after an accepted design).
void enableResultCommands();

// 106 and 108 (the shell's own).
void runHelpWindow();
void runAboutWindow();

}  // namespace iir
