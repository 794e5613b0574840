#include "shell/alert.hpp"

#include <optional>
#include <string_view>

#include "tui/palette.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir {

namespace {

constexpr std::u32string_view kPrompt = U"~Enter~ Повтор  ~Esc~ Выход";
constexpr int kPromptLastColumn = 78;
constexpr int kAlertWidth = 80;

}  // namespace

AlertAnswer ShowAlert(tui::Program* program, int message, int drive) {
  if (program == nullptr) return AlertAnswer::GiveUp;
  tui::Screen& screen = program->screen();
  // A graphics page in front gives way to the text screen for the question.
  const bool wasSuspended = screen.suspended();
  if (wasSuspended) program->resumeScreen();

  tui::CellBuffer& buffer = program->buffer();
  const std::u32string text = alertText(message, drive);
  int row = -1;
  std::vector<tui::Cell> saved;
  // Puts the alert in place of the bottom row of the layout, keeping what
  // was there. Runs again after a resize, once the views have been redrawn
  // at the new size.
  auto show = [&] {
    row = std::min(tui::kLayoutHeight, buffer.height()) - 1;
    if (row < 0) return;
    saved = buffer.row(row);
    std::vector<tui::Cell> line(buffer.width(), tui::Cell{U' ', tui::colors::kAlertText});
    for (std::size_t i = 0;
         i < text.size() && 1 + i < static_cast<std::size_t>(kAlertWidth) && 1 + i < line.size();
         ++i)
      line[1 + i].ch = text[i];
    int x = kPromptLastColumn + 1 - tui::cstrLength(kPrompt);
    bool hot = false;
    for (char32_t c : kPrompt) {
      if (c == U'~') {
        hot = !hot;
        continue;
      }
      if (x < static_cast<int>(line.size()))
        line[x] = {c, hot ? tui::colors::kAlertHighlight : tui::colors::kAlertText};
      ++x;
    }
    buffer.setRow(row, line);
    screen.flush(buffer, {0, 0}, false);
  };

  // Keys typed before the alert do not answer it. They are dropped before
  // the alert is shown: a key typed in answer to what is on the screen is
  // never lost, however late the program gets round to reading it.
  program->discardTypeAhead();
  show();

  std::optional<AlertAnswer> answer;
  while (!answer) {
    const tui::KeyCode k = program->readKey(false, [&] {
      program->redraw();
      show();
    });
    if (k == tui::kbEnter) answer = AlertAnswer::Retry;
    if (k == tui::kbEsc) answer = AlertAnswer::GiveUp;
  }

  if (row >= 0 && row < buffer.height()) buffer.setRow(row, saved);
  program->flushBuffer();
  if (wasSuspended) program->suspendScreen();
  return *answer;
}

}  // namespace iir
