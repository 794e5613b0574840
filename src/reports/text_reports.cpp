/*
 * Turns a built report into result windows shown one after another, one window per page, and
 * copies every line through the channel as it is put. The three report commands differ only in
 * which report text they build and whether each page waits for the continue button.
 */
#include "reports/text_reports.hpp"

#include <memory>

#include "reports/result_window.hpp"
#include "tui/controls.hpp"

namespace iir::reports {

namespace {
// Buttons of a ROM map page, in the window's coordinates.
const tui::Rect kRomExitBounds{23, 20, 32, 22};
const tui::Rect kRomContinueBounds{44, 20, 58, 22};
}  // namespace

void showReport(tui::Group& desktop, CopyChannel& channel, const text::Report& report, bool paged) {
  // An empty report does not even send the printer's initialise command.
  if (report.pages.empty()) return;
  channel.startPrintedReport();
  for (const text::Page& page : report.pages) {
    std::unique_ptr<ResultWindow> window = openResultWindow(page.title, page.helpContext);
    for (const text::Line& line : page.lines) {
      // Heading lines get no window, so they reach only the printer and the report file.
      putResultLine(channel, line.isHeading() ? nullptr : window.get(), line.row, line.text);
    }
    if (paged) {
      window->insert(std::make_unique<tui::Button>(kRomExitBounds, "~В~ыход", tui::cmCancel));
      window->insert(std::make_unique<tui::Button>(kRomContinueBounds, "~П~родолжить", tui::cmOK,
                                                   tui::bfDefault));
    }
    const tui::Command ended = showResultWindow(desktop, std::move(window));
    // In a paged report, any ending other than continue stops the pages that follow; an unpaged
    // report shows every page however each window ends.
    if (paged && ended != tui::cmOK) return;
  }
}

void showParametersReport(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record) {
  showReport(desktop, channel, text::parametersReport(record), false);
}

void showCoefficientTable(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record) {
  showReport(desktop, channel, text::coefficientTable(record), false);
}

void showRomMapReport(tui::Group& desktop, CopyChannel& channel, const FilterRecord& record) {
  showReport(desktop, channel, text::romMapReport(record), true);
}

}  // namespace iir::reports
