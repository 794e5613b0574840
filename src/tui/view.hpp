// Views and groups: the building blocks of every screen.
//
// A view owns a rectangle of its owner (bounds in the owner's coordinates),
// draws itself into the screen's cell buffer and handles events. A group is
// a view that owns child views, keeps them in Z-order (first inserted at the
// back) and one of them, the current (focused) one, receives keyboard events.
//
// Drawing is retained and whole: drawView() only asks for a repaint; before
// the program waits for the next input it redraws the view tree back to
// front into its cell buffer and sends the difference to the terminal. So a
// view's draw() must paint every cell of its bounds, and never needs to
// know what lies in front of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/events.hpp"
#include "tui/geometry.hpp"
#include "tui/palette.hpp"
#include "tui/screen.hpp"

namespace iir::tui {

class Group;
class Program;
class View;
CellBuffer renderView(View& view);

// View options.
enum ViewOption : std::uint16_t {
  ofSelectable = 0x0001,   // can take the focus (Tab, click)
  ofTopSelect = 0x0002,    // brought to the front when focused
  ofFirstClick = 0x0004,   // the click that focuses it is also handled by it
  ofPreProcess = 0x0010,   // sees focused-phase events before the focused view
  ofPostProcess = 0x0020,  // sees them after it
  ofCentered = 0x0300,     // centred in the owner when inserted
};

// Event-routing phases of a group (a label's plain hot letter works only in
// the post-process phase, so typing in an input line never triggers it).
enum class Phase { Focused, PreProcess, PostProcess };

class View {
 public:
  explicit View(const Rect& bounds);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- geometry (owner's coordinates) ----
  Rect bounds() const { return bounds_; }
  Rect extent() const { return {0, 0, bounds_.width(), bounds_.height()}; }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  void setBounds(const Rect& r);
  void moveTo(int x, int y);
  Point makeGlobal(Point local) const;  // view → screen cells
  Point makeLocal(Point global) const;  // screen cells → view
  bool mouseInView(Point global) const;

  // ---- ownership and state ----
  Group* owner() const { return owner_; }
  std::uint16_t options() const { return options_; }
  void setOptions(std::uint16_t o) { options_ = o; }
  void addOptions(std::uint16_t o) { options_ |= o; }
  bool selectable() const { return (options_ & ofSelectable) != 0; }

  bool visible() const { return visible_; }
  void show();  // a shown view that can take the focus may be focused again by Tab
  void hide();  // a hidden view loses the focus (it passes to the next view)
  // Has the focus within its owner (and the owner within its own, and so on).
  bool focused() const;
  // The current view of its owner (the owner itself need not be focused).
  bool isCurrent() const;
  // Makes this view the current one of its owner, and the owner of its own
  // owner, up to the top. Does nothing for hidden or unselectable views.
  void focus();
  // Disabled views are drawn dimmed and never take the focus.
  bool disabled() const { return disabled_; }
  void setDisabled(bool d);

  // Called when the view gains or loses the focus.
  virtual void focusChanged(bool gained);

  // ---- help ----
  HelpContext helpCtx() const { return helpCtx_; }
  void setHelpCtx(HelpContext h) { helpCtx_ = h; }
  // The context the status line shows while this view is on top: for a
  // group, that of its focused chain if nonzero, else its own.
  virtual HelpContext getHelpCtx() const;

  // ---- events ----
  // Handles the event; a handled event is cleared (event.clear()).
  virtual void handleEvent(Event& event);
  // Fetches the next event. Default: the owner's getEvent, ending at the
  // owning program's queue (a view standing alone gets an empty event). A
  // modal view's loop calls its own getEvent, so a dialog can override it to
  // look at (and change) every event it fetches.
  virtual void getEvent(Event& event);
  // Puts the one pending event of the owning program's queue (replacing any
  // other); a view standing alone has no queue and drops it.
  virtual void putEvent(const Event& event);
  // Ends the modal loop this view runs in (or is inside of) with `command`.
  virtual void endModal(Command command);
  // Whether the modal view may end with `command` (a dialog's check).
  virtual bool valid(Command command);

  // ---- drawing ----
  // Paints the whole view into the cell buffer with the helpers below.
  virtual void draw();
  // Marks a change for the screen. The program repaints the whole tree
  // before every wait for input, so this is a statement of intent only.
  void drawView();
  virtual const Palette& palette() const;

  // Drawing helpers, in view coordinates, clipped to the view and its owners.
  // Only meaningful inside draw().
  void writeChar(int x, int y, char32_t c, Attr attr, int count = 1);
  void writeStr(int x, int y, std::u32string_view text, Attr attr);
  void writeStr(int x, int y, std::string_view utf8, Attr attr);
  // A text with ~hot~ parts: plain characters in `normal`, marked ones in `hot`.
  void writeCStr(int x, int y, std::u32string_view marked, Attr normal, Attr hot);
  void fillRect(const Rect& r, char32_t c, Attr attr);

  // ---- cursor (shown only while the view is focused and visible) ----
  void setCursor(int x, int y);
  void showCursor();
  void hideCursor();
  Point cursor() const { return cursor_; }
  bool cursorVisible() const { return cursorVisible_; }

  // The program this view belongs to, through its owners; null for a view
  // that stands alone.
  Program* owningProgram() const;
  // Whether the owning program offers command c (a view standing alone
  // sees every command enabled).
  bool commandEnabled(Command c) const;

 protected:
  friend class Group;
  friend class Program;
  friend CellBuffer renderView(View& view);

  // Paints the view and (for groups) its children; `clip` is in buffer
  // cells, and `origin` is the screen cell the buffer's corner stands for
  // (renderView draws a view alone, as if it stood at the top-left corner).
  virtual void drawTo(CellBuffer& buffer, const Rect& clip, Point origin = {});

  Group* owner_ = nullptr;
  Rect bounds_;
  std::uint16_t options_ = 0;
  HelpContext helpCtx_ = hcNoContext;
  bool visible_ = true;
  bool disabled_ = false;
  Point cursor_{};
  bool cursorVisible_ = false;

 private:
  CellBuffer* drawBuffer_ = nullptr;
  Rect drawClip_{};
  Point drawOrigin_{};
};

class Group : public View {
 public:
  explicit Group(const Rect& bounds);
  ~Group() override;

  // Inserts an owned child in front of the others; returns it.
  template <class T>
  T* insert(std::unique_ptr<T> child) {
    T* raw = child.get();
    insertView(std::move(child));
    return raw;
  }
  // Inserts a child the caller keeps owning (a modal window on the desktop);
  // it must be removed before it is destroyed.
  void insertBorrowed(View& child);
  // Takes a child out; an owned child is destroyed, a borrowed one left alone.
  void remove(View* child);
  const std::vector<View*>& children() const { return order_; }  // back to front

  View* current() const { return current_; }
  // Makes `child` current (nullptr: none); notifies both of the change.
  void setCurrent(View* child);
  // Moves the focus to the next (or previous) visible selectable child in
  // insertion order, wrapping around. Returns whether the focus moved.
  bool focusNext(bool forwards);
  Phase phase() const { return phase_; }

  // Runs a modal loop with this group as the top view: fetches events with
  // getEvent(), hands each to handleEvent(), until endModal() is called with
  // a command that valid() accepts. Returns that command.
  virtual Command execute();
  // Inserts `view` (borrowed) into this group, runs it modally (its
  // execute() if it is a group), removes it again, and returns the command
  // that ended it. The view's previous focus state is restored.
  Command execView(View& view);

  void endModal(Command command) override;
  void handleEvent(Event& event) override;
  HelpContext getHelpCtx() const override;
  void draw() override;  // the group's own background (default: nothing)
  const Palette& palette() const override;
  void setPalette(const Palette* p) { palette_ = p; }

  // Whether this group currently runs a modal loop.
  bool modal() const { return modal_; }

 protected:
  void drawTo(CellBuffer& buffer, const Rect& clip, Point origin = {}) override;
  void insertView(std::unique_ptr<View> child);
  // Moves a child behind all others (Z-order and Tab order).
  void sendToBack(View* child);
  // Routes a focused-phase event: pre-process views, the current view,
  // post-process views; mouse events go to the topmost visible child under
  // the pointer; broadcasts go to every child.
  void routeEvent(Event& event);

  Command endState_ = 0;
  bool ending_ = false;
  bool modal_ = false;

 private:
  std::vector<View*> order_;  // Z-order, back to front
  std::vector<std::unique_ptr<View>> owned_;
  View* current_ = nullptr;
  Phase phase_ = Phase::Focused;
  const Palette* palette_ = nullptr;
};

// Paints `view` alone (and its children) into a buffer of its size, as if it
// stood at the screen's top-left corner; for tests of a view's drawing.
CellBuffer renderView(View& view);

}  // namespace iir::tui
