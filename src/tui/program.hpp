// The program: the root group that owns the screen, the desktop, the menu
// bar and the status line, the one-event queue and the modal loops.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tui/menus.hpp"
#include "tui/screen.hpp"
#include "tui/view.hpp"

namespace iir::tui {

// Fills its bounds with a pattern character in the desktop colour. Replace
// draw() for a background of your own.
class Background : public View {
 public:
  Background(const Rect& bounds, char32_t pattern);
  void draw() override;
  char32_t pattern() const { return pattern_; }

 private:
  char32_t pattern_;
};

// The area between the menu bar and the status line, with a background at
// the back and the windows in front of it.
class Desktop : public Group {
 public:
  explicit Desktop(const Rect& bounds);
  // Replaces the background (always kept at the back).
  void setBackground(std::unique_ptr<View> background);
  View* background() const { return background_; }

 private:
  View* background_ = nullptr;
};

// The layout is fixed at kLayoutWidth × kLayoutHeight (menu bar row 0,
// desktop rows 1..23, status line row 24); cells of the screen beyond it show
// the desktop pattern (a terminal screen larger than the layout centres it
// and draws the margin itself). A terminal smaller than that shows a message
// until it is made large enough.
inline constexpr int kLayoutWidth = 80;
inline constexpr int kLayoutHeight = 25;

// The root of a view tree. Nothing about it is process-wide: a view reaches
// its program through its owners (View::owningProgram), and code outside the
// tree is handed the program it works in, so programs on different screens
// may exist side by side.
class Program : public Group {
 public:
  explicit Program(std::unique_ptr<Screen> screen);

  void setMenuBar(std::unique_ptr<MenuBar> bar);
  void setStatusLine(std::unique_ptr<StatusLine> line);
  Desktop& desktop() { return *desktop_; }
  MenuBar* menuBar() const { return menuBar_; }
  StatusLine* statusLine() const { return statusLine_; }
  Screen& screen() { return *screen_; }

  // Runs the program's own modal loop until cmQuit; returns cmQuit.
  Command run();
  // Runs `view` modally on the desktop; see Group::execView.
  Command execView(View& view) { return desktop_->execView(view); }

  // The queue: a pending event (put by putEvent) comes first; then, once
  // after every event, an idle poll (evNothing) that does not wait; otherwise
  // the screen is brought up to date and input is read. Key presses and
  // clicks on the status line pass through the status line first.
  void getEvent(Event& event) override;
  void putEvent(const Event& event) override;
  bool hasPendingEvent() const { return pending_.what != evNothing; }
  // Drops the pending event.
  void clearPendingEvent() { pending_.clear(); }

  // cmQuit ends the program's loop; cmMenu opens the menu bar.
  void handleEvent(Event& event) override;

  // The innermost modal view (the program itself when none other runs).
  View* topView() const;
  // Redraws every view into the cell buffer and shows it now.
  void redraw();
  // The cell buffer as last drawn; a view-less overlay (the alert line)
  // may change a row, flush it with flushBuffer(), and put it back.
  CellBuffer& buffer() { return buffer_; }
  void flushBuffer();

  // Leaves the text screen for a graphics page, and comes back to it: the
  // screen is repainted exactly as it was.
  void suspendScreen();
  void resumeScreen();
  // What puts the page back in front of a suspended screen. Something that
  // needs the text screen in the middle of a page (an alert's question)
  // resumes it and suspends it again; the suspension then runs the painter,
  // so the page returns after every such interruption. Empty: nothing.
  void setSuspendedPainter(std::function<void()> painter) { painter_ = std::move(painter); }
  // Reads one key (blocking) while the screen is suspended or not, without
  // going through the views; mouse events are skipped. Keys typed ahead are
  // kept unless discardTypeAhead.
  // onResize, when given, runs after the terminal has changed size (the
  // cell buffer already has the new size).
  KeyCode readKey(bool discardTypeAhead = false, const std::function<void()>& onResize = {});
  // Drops every key typed so far (also those the decoder holds back).
  void discardTypeAhead();
  // A key waiting? (non-blocking; a waiting key stays queued).
  bool keyWaiting();

  // The commands the program offers (all enabled at start); a disabled
  // command's menu items, status items and buttons are dimmed and dead.
  bool commandEnabled(Command c) const { return !disabled_.has(c); }
  void enableCommands(const CommandSet& commands) { disabled_ -= commands; }
  void disableCommands(const CommandSet& commands) { disabled_ += commands; }
  void enableCommand(Command c) { disabled_.erase(c); }
  void disableCommand(Command c) { disabled_.insert(c); }

  // Insert or overwrite: one mode for every input line, as on a keyboard.
  bool overwriteMode() const { return overwrite_; }
  void setOverwriteMode(bool on) { overwrite_ = on; }

  // Modal bookkeeping (Group::execute pushes and pops).
  void pushModal(View* v) { modalStack_.push_back(v); }
  void popModal() { modalStack_.pop_back(); }

 protected:
  void drawTo(CellBuffer& buffer, const Rect& clip, Point origin = {}) override;

 private:
  bool screenLargeEnough() const;
  void drawTooSmall();
  void handleResize();
  void updateStatusLine();
  bool readInput(Event& event, int timeoutMs);

  std::unique_ptr<Screen> screen_;
  CellBuffer buffer_;
  Desktop* desktop_ = nullptr;
  MenuBar* menuBar_ = nullptr;
  StatusLine* statusLine_ = nullptr;
  Event pending_;
  std::vector<Event> lookahead_;  // keys read by keyWaiting()
  std::vector<View*> modalStack_;
  bool idleDelivered_ = false;
  std::function<void()> painter_;
  CommandSet disabled_;
  bool overwrite_ = false;
};

}  // namespace iir::tui
