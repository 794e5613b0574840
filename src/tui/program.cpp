/*
 * Runs the root of the view tree: a Program owns the screen and a cell buffer sized to it, inserts
 * a Desktop (whose Background stays at the back) and an optional menu bar and status line, and
 * drives input. getEvent hands out a putEvent event first, then one idle evNothing, and only then
 * redraws and blocks in readInput, which serves keys saved by keyWaiting before asking the screen.
 * redraw draws the fixed 80×25 layout into buffer_ and flushes it with the focused view's cursor;
 * a screen too small gets only a size message.
 */
#include "tui/program.hpp"

#include <algorithm>
#include <cstdio>

#include "tui/text.hpp"

namespace iir::tui {

// ---- Background and Desktop ----

Background::Background(const Rect& bounds, char32_t pattern) : View(bounds), pattern_(pattern) {}

void Background::draw() { fillRect(extent(), pattern_, colors::kDesktop); }

Desktop::Desktop(const Rect& bounds) : Group(bounds) {
  options_ |= ofSelectable;
  setBackground(std::make_unique<Background>(extent(), kLightShade));
}

void Desktop::setBackground(std::unique_ptr<View> background) {
  View* old = background_;
  background_ = background.get();
  // The background goes to the back: insert, then move it before the others.
  insert(std::move(background));
  // In the constructor's call no background exists yet, so old is null and nothing is removed.
  if (old) remove(old);
  sendToBack(background_);
}

// ---- Program ----

Program::Program(std::unique_ptr<Screen> screen)
    : Group({0, 0, kLayoutWidth, kLayoutHeight}), screen_(std::move(screen)) {
  // The buffer follows the screen, not the layout; drawTo pads any surplus cells with the desktop
  // pattern.
  buffer_.resize(screen_->width(), screen_->height());
  // Rows 1..23: the layout's 25 rows minus the menu bar's row 0 and the status line's row 24.
  desktop_ = insert(std::make_unique<Desktop>(Rect{0, 1, kLayoutWidth, kLayoutHeight - 1}));
}

void Program::setMenuBar(std::unique_ptr<MenuBar> bar) {
  if (menuBar_) remove(menuBar_);
  // A null bar only removes the current one and leaves menuBar_ null.
  menuBar_ = bar ? insert(std::move(bar)) : nullptr;
}

void Program::setStatusLine(std::unique_ptr<StatusLine> line) {
  if (statusLine_) remove(statusLine_);
  statusLine_ = line ? insert(std::move(line)) : nullptr;
}

Command Program::run() { return execute(); }

View* Program::topView() const {
  // topView is const yet returns a usable pointer to the program itself, hence the const_cast.
  return modalStack_.empty() ? const_cast<Program*>(this) : modalStack_.back();
}

void Program::putEvent(const Event& event) { pending_ = event; }

bool Program::screenLargeEnough() const {
  return screen_->width() >= kLayoutWidth && screen_->height() >= kLayoutHeight;
}

void Program::updateStatusLine() {
  if (statusLine_) statusLine_->update(topView()->getHelpCtx());
}

void Program::drawTo(CellBuffer& buffer, const Rect& clip, Point origin) {
  // Cells beyond the fixed layout show the desktop pattern.
  buffer.fill(buffer.extent(), {kLightShade, colors::kDesktop});
  // The clip is cut to the layout, so no view draws past column 79 or row 24.
  Group::drawTo(buffer, clip.intersect({0, 0, kLayoutWidth, kLayoutHeight}), origin);
}

void Program::drawTooSmall() {
  buffer_.fill(buffer_.extent(), {U' ', makeAttr(LightGray, Black)});
  char size[64];
  std::snprintf(size, sizeof size, "%d×%d", screen_->width(), screen_->height());
  const std::u32string lines[] = {
      U"Окно терминала слишком мало",
      U"нужно не меньше 80×25, сейчас " + toU32(size),
  };
  // Centres the two lines vertically: a height of 25 puts them on rows 11 and 12; a height of 1
  // clamps to row 0.
  const int top = std::max(0, buffer_.height() / 2 - 1);
  for (int i = 0; i < 2; ++i) {
    const std::u32string& l = lines[i];
    // A line wider than the buffer starts at 0 and CellBuffer::set drops the cells past the edge.
    const int x = std::max(0, (buffer_.width() - static_cast<int>(l.size())) / 2);
    for (std::size_t k = 0; k < l.size(); ++k)
      buffer_.set(x + static_cast<int>(k), top + i, {l[k], makeAttr(White, Black)});
  }
  screen_->flush(buffer_, {0, 0}, false);
}

void Program::flushBuffer() {
  // While suspended the graphics page owns the terminal, so nothing is sent.
  if (screen_->suspended()) return;
  // The cursor belongs to the focused view of the top view's focus chain.
  Point at{};
  bool visible = false;
  View* v = topView();
  // Follows current() down the groups to the innermost focused view.
  while (auto* g = dynamic_cast<Group*>(v)) {
    if (!g->current()) break;
    v = g->current();
  }
  // A top view with no focused subview shows no cursor, and one outside the layout is hidden.
  if (v && v != topView() && v->visible() && v->cursorVisible()) {
    at = v->makeGlobal(v->cursor());
    visible = Rect{0, 0, kLayoutWidth, kLayoutHeight}.contains(at);
  }
  screen_->flush(buffer_, at, visible);
}

void Program::redraw() {
  if (screen_->suspended()) return;
  if (!screenLargeEnough()) {
    drawTooSmall();
    return;
  }
  updateStatusLine();
  drawTo(buffer_, buffer_.extent());
  flushBuffer();
}

// Only the buffer changes here; the next redraw fills it.
void Program::handleResize() { buffer_.resize(screen_->width(), screen_->height()); }

bool Program::readInput(Event& event, int timeoutMs) {
  if (!lookahead_.empty()) {
    event = lookahead_.front();
    lookahead_.erase(lookahead_.begin());
    return true;
  }
  if (!screen_->readEvent(event, timeoutMs)) return false;
  // Resizing here means every caller of readInput, readKey included, finds the buffer at the new
  // size.
  if (event.what == evResize) handleResize();
  return true;
}

void Program::getEvent(Event& event) {
  if (pending_.what != evNothing) {
    event = pending_;
    pending_.clear();
    return;
  }
  // One idle poll (an empty event) after every event, before waiting: a
  // view that watches the events it fetches thus sees the effect of the
  // last one on the screen before the next key is read.
  if (!idleDelivered_) {
    idleDelivered_ = true;
    event.clear();
    return;
  }
  idleDelivered_ = false;
  for (;;) {
    redraw();
    // The loop redraws before each wait, so a resize or an ignored event still brings the screen
    // up to date.
    if (!readInput(event, -1)) continue;
    if (event.what == evResize) continue;
    if (!screenLargeEnough()) continue;  // nothing is usable until the layout fits
    // Mouse releases and moves are dropped; only presses reach the views.
    if (event.what == evMouseUp || event.what == evMouseMove) continue;
    break;
  }
  // Key presses, and clicks that land on the status line, go to it before the event is returned to
  // the caller.
  if (statusLine_ && (event.what == evKeyDown ||
                      (event.what == evMouseDown && statusLine_->mouseInView(event.where)))) {
    statusLine_->handleEvent(event);
  }
}

void Program::handleEvent(Event& event) {
  Group::handleEvent(event);
  // Group::handleEvent runs first; a cmQuit still uncleared afterwards ends the program's modal
  // loop and is then cleared.
  if (event.isCommand(cmQuit)) {
    endModal(cmQuit);
    event.clear();
  }
}

void Program::suspendScreen() {
  if (screen_->suspended()) return;
  screen_->suspend();
  // The painter runs after the screen is suspended, so the graphics page is put back each time.
  if (painter_) painter_();
}

void Program::resumeScreen() {
  if (!screen_->suspended()) return;
  screen_->resume();
  // The terminal may have changed size while suspended; resume makes the next flush send every
  // cell, so this redraw repaints everything.
  handleResize();
  redraw();
}

void Program::discardTypeAhead() {
  lookahead_.clear();
  // Both levels go: keys saved by keyWaiting and input the screen still holds.
  screen_->discardInput();
}

KeyCode Program::readKey(bool discardTypeAhead, const std::function<void()>& onResize) {
  if (discardTypeAhead) this->discardTypeAhead();
  for (;;) {
    Event e;
    if (!readInput(e, -1)) continue;
    // onResize runs after readInput has already resized the buffer.
    if (e.what == evResize && onResize) onResize();
    if (e.what == evKeyDown) return e.key;
  }
}

bool Program::keyWaiting() {
  // A key found by an earlier call is still queued and is reported again without reading.
  for (const Event& e : lookahead_)
    if (e.what == evKeyDown) return true;
  Event e;
  // Polls with a zero timeout; resizes are applied, and other non-key events are read and dropped.
  while (screen_->readEvent(e, 0)) {
    if (e.what == evResize) {
      handleResize();
      continue;
    }
    if (e.what == evKeyDown) {
      lookahead_.push_back(e);
      return true;
    }
  }
  return false;
}

}  // namespace iir::tui
