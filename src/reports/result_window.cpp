/*
 * Shows report lines in a full-size modal window and scrolls them when they run past the last
 * interior row. ResultWindow keeps the lines in a map from row to text, plus a scroll offset. The
 * nested Lines view redraws from that state, and the key and wheel handlers change only the
 * offset. A report opens a window, feeds each line through putResultLine so the copy channel gets
 * it before the window does, then runs the window modally.
 */
#include "reports/result_window.hpp"

#include <algorithm>
#include <utility>

#include "report_text/cp866.hpp"
#include "tui/palette.hpp"
#include "tui/text.hpp"

namespace iir::reports {

namespace {
// Rows 2..21 scroll when the lines go past the window; row 1 is the header.
constexpr int kFirstScrollRow = 2;
// This is the number of rows in the scrolling part; with last interior row 21 it is 20, so a page
// key moves 19 and one row stays in sight.
constexpr int kScrollRows = kLastInteriorRow - kFirstScrollRow + 1;
}  // namespace

// The interior: every row of lines centred in columns 1..77, and the
// scroll arrows in column 78.
class ResultWindow::Lines : public tui::View {
 public:
  explicit Lines(const ResultWindow& window)
      : View(tui::Rect(1, 1, kResultWidth - 1, kResultHeight - 1)), window_(window) {}

  void draw() override {
    const tui::Palette& p = palette();
    fillRect(extent(), U' ', p.interior);
    for (int y = 1; y <= kLastInteriorRow; ++y) {
      // Row 1 never moves; below it, interior row y shows stored row y + offset, so offset 3 puts
      // row 5 on interior row 2.
      const int row = y < kFirstScrollRow ? y : y + window_.offset_;
      const std::u32string text = window_.lineAt(row);
      const int len = std::min<int>(static_cast<int>(text.size()), kLineWidth);
      // Centring pads on the left by (77 − len) / 2, so a 21-character line starts at column 28;
      // longer lines are cut to 77 characters.
      writeStr((kLineWidth - len) / 2, y - 1, std::u32string_view(text).substr(0, len),
               p.staticText);
    }
    if (window_.offset_ > 0)
      writeChar(kLineWidth, kFirstScrollRow - 1, tui::kArrowUp, p.frameActive);
    if (window_.offset_ < window_.maxOffset()) {
      writeChar(kLineWidth, kLastInteriorRow - 1, tui::kArrowDown, p.frameActive);
    }
  }

 private:
  const ResultWindow& window_;
};

ResultWindow::ResultWindow(std::u32string_view title, tui::HelpContext helpContext)
    : Dialog(tui::Rect(0, 0, kResultWidth, kResultHeight), text::toUtf8(title)) {
  setFrameStyle(tui::FrameStyle::Single);
  setPalette(&tui::Palette::blueWindow());
  setHelpCtx(helpContext);
  insert(std::make_unique<Lines>(*this));
}

void ResultWindow::placeLine(int row, std::u32string_view text) {
  if (row < 1) return;
  lines_[row] = std::u32string(text);
  drawView();
}

std::u32string ResultWindow::lineAt(int row) const {
  const auto it = lines_.find(row);
  return it == lines_.end() ? std::u32string() : it->second;
}

int ResultWindow::shownAt(int row) const {
  if (row < kFirstScrollRow) return row;
  const int y = row - offset_;
  return y >= kFirstScrollRow && y <= kLastInteriorRow ? y : 0;
}

int ResultWindow::maxOffset() const {
  if (lines_.empty()) return 0;
  // The map is ordered, so its last key is the highest row placed; a line at row 25 with last
  // interior row 21 allows offset 4.
  return std::max(0, lines_.rbegin()->first - kLastInteriorRow);
}

void ResultWindow::scrollTo(int offset) {
  offset = std::clamp(offset, 0, maxOffset());
  if (offset != offset_) {
    offset_ = offset;
    drawView();
  }
}

void ResultWindow::handleEvent(tui::Event& event) {
  // Scroll keys and the wheel are taken only while lines overflow; otherwise, and for any other
  // key, the dialog handles the event as usual.
  if (maxOffset() > 0) {
    if (event.what == tui::evKeyDown) {
      bool scrolls = true;
      int to = offset_;
      switch (event.key) {
        case tui::kbUp:
          to = offset_ - 1;
          break;
        case tui::kbDown:
          to = offset_ + 1;
          break;
        case tui::kbPgUp:
          to = offset_ - (kScrollRows - 1);
          break;
        case tui::kbPgDn:
          to = offset_ + (kScrollRows - 1);
          break;
        case tui::kbHome:
          to = 0;
          break;
        case tui::kbEnd:
          to = maxOffset();
          break;
        default:
          scrolls = false;
          break;
      }
      if (scrolls) {
        scrollTo(to);
        event.clear();
        return;
      }
    } else if (event.what == tui::evMouseWheel) {
      // Each wheel step moves three rows, and scrollTo clamps the result to 0..maxOffset.
      scrollTo(offset_ + 3 * event.wheel);
      event.clear();
      return;
    }
  }
  Dialog::handleEvent(event);
}

std::unique_ptr<ResultWindow> openResultWindow(std::u32string_view title,
                                               tui::HelpContext helpContext) {
  return std::make_unique<ResultWindow>(title, helpContext);
}

void putResultLine(CopyChannel& channel, ResultWindow* window, int row, std::u32string_view text) {
  // The readiness check runs first, inside copyLine; the window only shows
  // what it is given, so placing the line after the copies changes nothing
  // the user sees.
  channel.copyLine(text);
  if (window != nullptr) window->placeLine(row, text);
}

tui::Command showResultWindow(tui::Group& desktop, std::unique_ptr<ResultWindow> window) {
  return desktop.execView(*window);
}

}  // namespace iir::reports
