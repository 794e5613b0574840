/*
 * Holds a screen's cells as a row-major vector with bounds-checked access, and provides
 * MemoryScreen, a test double that records each flush and replays scripted input. Scripted steps
 * come out in order, probe steps run their callback instead of yielding an event, and keys marked
 * as typed ahead are served before the script.
 */
#include "tui/screen.hpp"

#include "tui/text.hpp"

namespace iir::tui {

CellBuffer::CellBuffer(int width, int height, Cell fill) { resize(width, height, fill); }

void CellBuffer::resize(int width, int height, Cell fill) {
  // Negative sizes become 0; resizing discards all content, and every cell becomes fill.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  cells_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

Cell CellBuffer::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  // Row-major index: in an 80-wide buffer, cell (3,2) is element 163.
  return cells_[static_cast<std::size_t>(y) * width_ + x];
}

void CellBuffer::set(int x, int y, Cell c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cells_[static_cast<std::size_t>(y) * width_ + x] = c;
}

void CellBuffer::fill(const Rect& r, Cell c) {
  // Clipping first lets the loop index cells directly, with no check per cell.
  const Rect clipped = r.intersect(extent());
  for (int y = clipped.ay; y < clipped.by; ++y)
    for (int x = clipped.ax; x < clipped.bx; ++x)
      cells_[static_cast<std::size_t>(y) * width_ + x] = c;
}

std::u32string CellBuffer::rowChars(int y) const {
  std::u32string s;
  for (int x = 0; x < width_; ++x) s.push_back(at(x, y).ch);
  return s;
}

std::string CellBuffer::rowText(int y, int from, int count) const {
  std::u32string s;
  // count < 0 means to the end of the row; from 78 with count 5 on a width of 80 gives cells 78
  // and 79 only.
  const int end = count < 0 ? width_ : std::min(width_, from + count);
  for (int x = std::max(0, from); x < end; ++x) s.push_back(at(x, y).ch);
  return toUtf8(s);
}

std::vector<Cell> CellBuffer::row(int y) const {
  std::vector<Cell> r;
  for (int x = 0; x < width_; ++x) r.push_back(at(x, y));
  return r;
}

void CellBuffer::setRow(int y, const std::vector<Cell>& cells) {
  // A shorter vector leaves the rest of the row unchanged; extra cells are ignored.
  for (int x = 0; x < width_ && x < static_cast<int>(cells.size()); ++x) set(x, y, cells[x]);
}

// ---- MemoryScreen ----

MemoryScreen::MemoryScreen(int width, int height)
    : width_(width), height_(height), shown_(width, height) {}

void MemoryScreen::feedKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys) feedKey(k);
}

void MemoryScreen::feedText(std::u32string_view text) {
  for (char32_t c : text) feedKey(c);
}

void MemoryScreen::feedClick(Point at) {
  // A click is two script steps, the press and then the release.
  feed(Event::mouseDown(at));
  Event up;
  up.what = evMouseUp;
  up.where = at;
  feed(up);
}

void MemoryScreen::feedResize(int width, int height) {
  Event e;
  e.what = evResize;
  // The new size travels in where, x the width and y the height, as readEvent reads it back.
  e.where = {width, height};
  feed(e);
}

void MemoryScreen::flush(const CellBuffer& cells, Point cursor, bool cursorVisible) {
  // The whole buffer is copied on each flush, unlike a terminal that sends only changed cells.
  shown_ = cells;
  cursor_ = cursor;
  cursorVisible_ = cursorVisible;
  ++flushes_;
}

bool MemoryScreen::readEvent(Event& event, int timeoutMs) {
  if (!typeAhead_.empty()) {
    event = typeAhead_.front();
    typeAhead_.pop_front();
    return true;
  }
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    script_.pop_front();
    // A probe yields no event: the loop goes on to the next step.
    if (step.probe) {
      step.probe();
      continue;
    }
    if (step.event.what == evResize) {
      // The size changes only when the step is read, so Program::handleResize sees the new size.
      width_ = step.event.where.x;
      height_ = step.event.where.y;
    }
    event = step.event;
    return true;
  }
  // With the script used up, a polling read returns false and a blocking read throws.
  if (timeoutMs >= 0) return false;
  throw ScriptExhausted{};
}

// Only the typed-ahead keys go; the script stays intact.
void MemoryScreen::discardInput() { typeAhead_.clear(); }

}  // namespace iir::tui
