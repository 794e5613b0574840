// The result window: a full-size modal window whose interior rows hold
// centred one-row texts, put one by one while the same lines go to the copy
// channel.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "report_text/report_lines.hpp"
#include "session/copy_channel.hpp"
#include "tui/window.hpp"

namespace iir::reports {

// The window spans 80 × 23 cells at the top-left of the desktop; its
// interior rows are 1..21 and every line spans interior columns 1..77.
inline constexpr int kResultWidth = 80;
inline constexpr int kResultHeight = 23;
inline constexpr int kLastInteriorRow = text::kLastWindowRow;
inline constexpr int kLineWidth = 77;

// A result window. Lines put below the last interior row (a coefficient
// table of more than 20 sections) do not fit: the rows from the second one
// on then scroll with Up/Down, PgUp/PgDn, Home/End and the mouse wheel,
// while row 1 (the column header) stays in place, and arrows in the right
// margin say that more lies above or below.
class ResultWindow : public tui::Dialog {
 public:
  ResultWindow(std::u32string_view title, tui::HelpContext helpContext);

  // Places text centred at interior row `row` (1 or more), replacing what
  // the row held.
  void placeLine(int row, std::u32string_view text);
  // The text at a row (empty when none was put there).
  std::u32string lineAt(int row) const;
  // The interior row that shows `row` now, or 0 when it is scrolled away.
  int shownAt(int row) const;
  int scrollOffset() const { return offset_; }

  void handleEvent(tui::Event& event) override;

 private:
  class Lines;
  int maxOffset() const;
  void scrollTo(int offset);

  std::map<int, std::u32string> lines_;
  int offset_ = 0;
};

// The operations the reports are made of.
// Opens a result window; nothing is copied (the title is not a line).
std::unique_ptr<ResultWindow> openResultWindow(std::u32string_view title,
                                               tui::HelpContext helpContext);
// Puts a line: the printer readiness check, the text in the window (if one
// is given) at `row`, then its copies to the printer and the report file.
void putResultLine(CopyChannel& channel, ResultWindow* window, int row, std::u32string_view text);
// Runs the window modally in `desktop` until the user closes it (or presses
// one of its buttons) and destroys it; returns the command that ended it.
tui::Command showResultWindow(tui::Group& desktop, std::unique_ptr<ResultWindow> window);

}  // namespace iir::reports
