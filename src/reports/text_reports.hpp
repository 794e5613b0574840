// The three text reports of a design in result windows: the filter
// parameters, the coefficient table and the ROM map, paged by section.
#pragma once

#include "design/filter_record.hpp"
#include "report_text/report_lines.hpp"
#include "session/copy_channel.hpp"
#include "tui/view.hpp"

namespace iir::reports {

// Shows a report page by page in `desktop`: the printed report starts once,
// then every page's lines are put (a copied-only heading before its window
// opens) and its window is shown. With `paged`, each window gets the exit
// and continue buttons, and the report goes on to the next page only when
// the window ended with continue.
void showReport(tui::Group& desktop, CopyChannel& channel, const text::Report& report, bool paged);

void showParametersReport(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record);
void showCoefficientTable(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record);
void showRomMapReport(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record);

}  // namespace iir::reports
