/*
 * Builds menu items and runs the menu bar, its dropped-down boxes and the status line. A run
 * starts from handleEvent or dropDown through runFrom into execute, which pushes the bar as the
 * program's modal view and pulls events in its own loop. Keys go to menuKey or boxKey and clicks
 * to menuClick, until finish sets finished_. The open box is inserted into and owned by the
 * program; the bar keeps only the pointer box_ and must clear it through closeBox. StatusLine
 * picks the definition whose help-context range holds the current context and turns its keys and
 * clicks into command events.
 */
#include "tui/menus.hpp"

#include <algorithm>
#include <functional>

#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::tui {

// ---- MenuItem ----

MenuItem MenuItem::item(std::string_view utf8Name, Command command, KeyCode key,
                        HelpContext helpCtx, std::string_view keyText) {
  // The name and key text are converted from UTF-8; an item given an empty name is still reported
  // as a separator by isSeparator.
  MenuItem m;
  m.name = toU32(utf8Name);
  m.command = command;
  m.key = key;
  m.helpCtx = helpCtx;
  m.keyText = toU32(keyText);
  return m;
}

// Command stays 0 and key stays kbNoKey, so a submenu entry is reached only through its name or
// hot letter.
MenuItem MenuItem::sub(std::string_view utf8Name, HelpContext helpCtx, Menu menu) {
  MenuItem m;
  m.name = toU32(utf8Name);
  m.helpCtx = helpCtx;
  m.submenu = std::make_shared<Menu>(std::move(menu));
  return m;
}

// A default item has an empty name and no submenu, which is exactly what isSeparator tests.
MenuItem MenuItem::separator() { return {}; }

// Submenu entries count as enabled whatever their contents; command 0 never does.
bool MenuItem::enabled(const View& view) const {
  if (isSeparator()) return false;
  if (submenu) return true;
  return command != 0 && view.commandEnabled(command);
}

namespace {

// Depth-first in menu order. Within one menu the first item carrying the key decides, and a
// disabled one gives 0. A 0 from a submenu lets the search continue with the later entries of the
// outer menu.
Command findKey(const Menu& menu, KeyCode key, const View& view) {
  for (const MenuItem& m : menu.items) {
    if (m.submenu) {
      if (Command c = findKey(*m.submenu, key, view)) return c;
    } else if (!m.isSeparator() && m.key == key && key != kbNoKey) {
      return m.enabled(view) ? m.command : 0;
    }
  }
  return 0;
}

// Unlike findKey this ignores enablement, so menuKey swallows a bound key even when its command is
// disabled.
bool keyBound(const Menu& menu, KeyCode key) {
  for (const MenuItem& m : menu.items) {
    if (m.submenu ? keyBound(*m.submenu, key) : (m.key == key && key != kbNoKey)) return true;
  }
  return false;
}

}  // namespace

// ---- MenuBar ----

MenuBar::MenuBar(const Rect& bounds, Menu menu) : View(bounds), menu_(std::move(menu)) {
  options_ |= ofPreProcess;
}

MenuBar::~MenuBar() = default;

// Each entry takes its visible name length plus two padding spaces, after a one-column margin.
// With names 4 and 5 wide, entry 2 starts at 1 + 6 + 7 = 14.
int MenuBar::entryX(int index) const {
  int x = 1;
  for (int i = 0; i < index; ++i) x += cstrLength(menu_.items[i].name) + 2;
  return x;
}

// Only row 0 hits, and the padding spaces count as part of their entry.
int MenuBar::entryAt(Point global) const {
  const Point local = makeLocal(global);
  if (local.y != 0) return -1;
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
    const int x = entryX(i);
    if (local.x >= x && local.x < x + cstrLength(menu_.items[i].name) + 2) return i;
  }
  return -1;
}

// Letter 0 never matches; the letter is case-folded before comparison with each entry's hot
// letter.
int MenuBar::findHot(char32_t letter) const {
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i)
    if (letter != 0 && hotLetter(menu_.items[i].name) == foldCase(letter)) return i;
  return -1;
}

Command MenuBar::commandForKey(KeyCode key) const { return findKey(menu_, key, *this); }

// An entry is highlighted only while the modal run is active; a disabled entry gets no separate
// shortcut colour.
void MenuBar::draw() {
  fillRect(extent(), U' ', colors::kMenuNormal);
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
    const MenuItem& m = menu_.items[i];
    const bool sel = running_ && i == current_;
    const bool on = m.enabled(*this);
    const Attr normal = sel ? (on ? colors::kMenuSelected : colors::kMenuSelectedDisabled)
                            : (on ? colors::kMenuNormal : colors::kMenuDisabled);
    const Attr hot = on ? (sel ? colors::kMenuSelectedShortcut : colors::kMenuShortcut) : normal;
    const int x = entryX(i);
    writeChar(x, 0, U' ', normal);
    writeCStr(x + 1, 0, m.name, normal, hot);
    writeChar(x + 1 + cstrLength(m.name), 0, U' ', normal);
  }
}

// An open box's context comes first, then the highlighted entry during a run, then the view's own
// context.
HelpContext MenuBar::getHelpCtx() const {
  if (box_) return box_->getHelpCtx();
  if (running_ && current_ >= 0 && current_ < static_cast<int>(menu_.items.size()))
    return menu_.items[current_].helpCtx;
  return helpCtx_;
}

// The double modulo keeps the result in 0..n-1 for negative steps: current_ 0, direction -1, n 3
// gives ((-1 % 3) + 3) % 3 = 2.
void MenuBar::step(int direction) {
  const int n = static_cast<int>(menu_.items.size());
  if (n == 0) return;
  current_ = ((current_ + direction) % n + n) % n;
}

// box_ is cleared before the program removes the box, so the bar never holds a pointer to a
// removed view.
void MenuBar::closeBox() {
  if (!box_) return;
  MenuBox* box = box_;
  box_ = nullptr;
  if (Program* program = owningProgram()) program->remove(box);
}

// Any open box is closed first, so moving onto an entry without a submenu leaves no box. The new
// box sits one row below its entry and is shifted left when it would pass kLayoutWidth: a right
// edge of 85 with kLayoutWidth 80 moves it 5 columns.
void MenuBar::dropBox() {
  closeBox();
  const MenuItem& m = menu_.items[current_];
  if (!m.submenu) return;
  Rect r = MenuBox::boundsFor(*m.submenu, makeGlobal({entryX(current_), 1}));
  if (r.bx > kLayoutWidth) r = r.moved(kLayoutWidth - r.bx, 0);
  Program* program = owningProgram();
  if (!program) return;
  box_ = program->insert(std::make_unique<MenuBox>(r, *m.submenu, *this));
}

void MenuBar::finish(Command choice) {
  choice_ = choice;
  finished_ = true;
}

// Submenu items and disabled items are ignored, and the run goes on.
void MenuBar::choose(const MenuItem& item) {
  if (!item.submenu && item.enabled(*this)) finish(item.command);
}

void MenuBar::activate(int index) {
  current_ = index;
  if (menu_.items[index].submenu) {
    dropBox();
  } else {
    closeBox();
    choose(menu_.items[index]);
  }
}

// A negative start reopens at remembered_, clamped into the current item range. With no program or
// no items, the run returns 0 at once.
Command MenuBar::execute(int start, bool dropDown) {
  Program* program = owningProgram();
  if (!program || menu_.items.empty()) return 0;
  current_ =
      start >= 0 ? start : std::clamp(remembered_, 0, static_cast<int>(menu_.items.size()) - 1);
  running_ = true;
  finished_ = false;
  choice_ = 0;
  program->pushModal(this);
  // The destructor runs on every exit from execute. It closes the box, clears running_ and pops
  // the modal view in that order, even if getEvent throws.
  struct Cleanup {
    std::function<void()> f;
    ~Cleanup() { f(); }
  } cleanup{[&] {
    closeBox();
    running_ = false;
    program->popModal();
  }};

  if (dropDown) dropBox();
  // One loop for the bar and its box: every key and click goes to the one
  // that has the focus, the box while it is open.
  while (!finished_) {
    Event e;
    program->getEvent(e);
    if (e.what == evKeyDown) {
      menuKey(e.key);
    } else if (e.what == evMouseDown) {
      menuClick(e.where);
    }
  }
  // Saved only after the loop ends normally, so the next run with start -1 reopens here.
  remembered_ = current_;
  return choice_;
}

// Bound keys are checked first, then Alt plus a bar hot letter, then the open box, then bar
// navigation. A bound key therefore wins even over the box's own keys.
void MenuBar::menuKey(KeyCode k) {
  if (keyBound(menu_, k)) {
    // Bound keys choose their command from anywhere; a disabled one does nothing.
    if (Command c = commandForKey(k)) finish(c);
    return;
  }
  // Alt plus a letter searches the bar even while a box is open, switching to that entry.
  if (isAltKey(k)) {
    const int i = findHot(altChar(k));
    if (i >= 0) activate(i);
    return;
  }
  if (box_) {
    boxKey(k);
    return;
  }
  // Here no box is open. Home and End only move the highlight, while Down and Enter open the entry
  // or choose it.
  switch (k) {
    case kbEsc:
      finish(0);
      break;
    case kbLeft:
      step(-1);
      break;
    case kbRight:
      step(1);
      break;
    case kbHome:
      current_ = 0;
      break;
    case kbEnd:
      current_ = static_cast<int>(menu_.items.size()) - 1;
      break;
    case kbDown:
    case kbEnter:
      activate(current_);
      break;
    default:
      if (isPrintable(k)) {
        const int i = findHot(k);
        if (i >= 0) activate(i);
      }
      break;
  }
}

// Left and Right move along the bar and drop the neighbour's box. If that entry has no submenu,
// dropBox leaves no box open.
void MenuBar::boxKey(KeyCode k) {
  const Menu& sub = box_->menu();
  switch (k) {
    case kbEsc:
      closeBox();
      break;
    case kbUp:
      box_->step(-1);
      break;
    case kbDown:
      box_->step(1);
      break;
    case kbHome:
      box_->selectFirst();
      break;
    case kbEnd:
      box_->selectLast();
      break;
    case kbLeft:
      step(-1);
      dropBox();
      break;
    case kbRight:
      step(1);
      dropBox();
      break;
    case kbEnter:
      // current() is -1 only for an empty box, which would have no item to choose.
      if (box_->current() >= 0) choose(sub.items[box_->current()]);
      break;
    default:
      if (isPrintable(k)) {
        const int i = box_->hotItem(k);
        // choose ignores submenu items, so a nested submenu is highlighted but never opened from
        // inside a box.
        if (i >= 0) {
          box_->select(i);
          choose(sub.items[i]);
        }
      }
      break;
  }
}

// A click inside the box picks an item; a click on its frame or a separator does nothing. With any
// box open, a click on a submenu entry only highlights it and closes the box, and a second click
// drops it.
void MenuBar::menuClick(Point where) {
  if (box_ && box_->mouseInView(where)) {
    const int i = box_->itemAt(where);
    if (i >= 0 && !box_->menu().items[i].isSeparator()) {
      box_->select(i);
      choose(box_->menu().items[i]);
    }
    return;
  }
  const int i = entryAt(where);
  if (i < 0) {
    finish(0);  // a click outside closes the menu
  } else if (menu_.items[i].submenu) {
    current_ = i;
    if (box_) {
      closeBox();
    } else {
      dropBox();
    }
  } else {
    activate(i);
  }
}

// ranMenu_ and lastChoice_ record the run for subclasses; only a non-zero choice is queued as a
// command event.
void MenuBar::runFrom(int start, bool drop) {
  lastChoice_ = execute(start, drop);
  ranMenu_ = true;
  if (lastChoice_ != 0) putEvent(Event::commandEvent(lastChoice_));
}

// The submenu is dropped only when entry lies in range and has one.
void MenuBar::dropDown(int entry) {
  runFrom(entry, entry >= 0 && entry < static_cast<int>(menu_.items.size()) &&
                     menu_.items[static_cast<std::size_t>(entry)].submenu != nullptr);
}

// The base class handles the event first. run clears the event before the modal loop, so no other
// view sees the key or click that opened the menu.
void MenuBar::handleEvent(Event& event) {
  View::handleEvent(event);
  auto run = [&](int start, bool drop) {
    event.clear();
    runFrom(start, drop);
  };
  switch (event.what) {
    case evCommand:
      if (event.command == cmMenu) run(-1, false);
      break;
    case evMouseDown:
      if (mouseInView(event.where)) {
        const int i = entryAt(event.where);
        // A click on the bar outside every entry gives i = -1, which reopens at the remembered
        // entry without a box.
        run(i, i >= 0 && menu_.items[i].submenu != nullptr);
      }
      break;
    case evKeyDown:
      if (event.key == kbF10) {
        run(-1, false);
      } else if (isAltKey(event.key) && findHot(altChar(event.key)) >= 0) {
        const int i = findHot(altChar(event.key));
        if (menu_.items[i].submenu) {
          run(i, true);
        } else if (menu_.items[i].enabled(*this)) {
          putEvent(Event::commandEvent(menu_.items[i].command));
          event.clear();
        }
      } else if (Command c = commandForKey(event.key)) {
        putEvent(Event::commandEvent(c));
        event.clear();
      }
      break;
    default:
      break;
  }
}

// ---- MenuBox ----

MenuBox::MenuBox(const Rect& bounds, const Menu& menu, MenuBar& bar)
    : View(bounds), menu_(menu), bar_(bar) {
  // step(0) moves the initial highlight off a leading separator.
  step(0);
}

// The width is at least 10. Each item needs its name plus 6, plus key text and 2, plus 3 for a
// submenu arrow. A name 8 wide with a 2-character key text needs 8 + 6 + 2 + 2 = 18. Two extra
// rows hold the frame.
Rect MenuBox::boundsFor(const Menu& menu, Point topLeft) {
  int w = 10;
  for (const MenuItem& m : menu.items) {
    int l = cstrLength(m.name) + 6;
    if (!m.keyText.empty()) l += static_cast<int>(m.keyText.size()) + 2;
    if (m.submenu) l += 3;
    w = std::max(w, l);
  }
  return {topLeft.x, topLeft.y, topLeft.x + w, topLeft.y + static_cast<int>(menu.items.size()) + 2};
}

// The index is clamped first, then moved and wrapped. Separators are skipped in the step's
// direction (forward for 0) for at most n tries, so a box of only separators stays on one.
void MenuBox::step(int direction) {
  const int n = static_cast<int>(menu_.items.size());
  if (n == 0) {
    current_ = -1;
    return;
  }
  int i = std::clamp(current_, 0, n - 1);
  if (direction != 0) i = ((i + direction) % n + n) % n;
  const int dir = direction < 0 ? -1 : 1;
  for (int k = 0; k < n && menu_.items[i].isSeparator(); ++k) i = ((i + dir) % n + n) % n;
  current_ = i;
}

void MenuBox::selectFirst() {
  current_ = 0;
  step(0);
}

void MenuBox::selectLast() {
  current_ = static_cast<int>(menu_.items.size()) - 1;
  step(0);
}

// Unlike MenuBar::findHot, there is no guard against letter 0.
int MenuBox::hotItem(char32_t letter) const {
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
    if (hotLetter(menu_.items[i].name) == foldCase(letter)) return i;
  }
  return -1;
}

// Item i occupies local row i + 1; the frame columns and rows give -1.
int MenuBox::itemAt(Point global) const {
  const Point local = makeLocal(global);
  const int i = local.y - 1;
  if (local.x < 1 || local.x >= width() - 1 || i < 0 || i >= static_cast<int>(menu_.items.size()))
    return -1;
  return i;
}

HelpContext MenuBox::getHelpCtx() const {
  if (current_ >= 0 && current_ < static_cast<int>(menu_.items.size()))
    return menu_.items[current_].helpCtx;
  return helpCtx_;
}

// The frame uses box-drawing characters and separators become tee lines. In each item row the name
// starts at column 3, the key text ends three columns from the right edge, and the arrow sits at w
// - 4.
void MenuBox::draw() {
  const int w = width();
  const Attr frame = colors::kMenuNormal;
  writeChar(0, 0, U'┌', frame);
  writeChar(1, 0, U'─', frame, w - 2);
  writeChar(w - 1, 0, U'┐', frame);
  for (int i = 0; i < static_cast<int>(menu_.items.size()); ++i) {
    const MenuItem& m = menu_.items[i];
    const int y = i + 1;
    if (m.isSeparator()) {
      writeChar(0, y, U'├', frame);
      writeChar(1, y, U'─', frame, w - 2);
      writeChar(w - 1, y, U'┤', frame);
      continue;
    }
    const bool sel = i == current_;
    const bool on = m.enabled(*this);
    const Attr normal = sel ? (on ? colors::kMenuSelected : colors::kMenuSelectedDisabled)
                            : (on ? colors::kMenuNormal : colors::kMenuDisabled);
    const Attr hot = on ? (sel ? colors::kMenuSelectedShortcut : colors::kMenuShortcut) : normal;
    writeChar(0, y, U'│', frame);
    writeChar(1, y, U' ', normal, w - 2);
    writeCStr(3, y, m.name, normal, hot);
    if (!m.keyText.empty())
      writeStr(w - 3 - static_cast<int>(m.keyText.size()), y, std::u32string_view(m.keyText),
               normal);
    if (m.submenu) writeChar(w - 4, y, U'►', normal);
    writeChar(w - 1, y, U'│', frame);
  }
  const int h = height();
  writeChar(0, h - 1, U'└', frame);
  writeChar(1, h - 1, U'─', frame, w - 2);
  writeChar(w - 1, h - 1, U'┘', frame);
}

// ---- StatusLine ----

StatusItem StatusItem::make(std::string_view utf8Text, KeyCode key, Command command) {
  return {toU32(utf8Text), key, command};
}

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDef> defs)
    : View(bounds), defs_(std::move(defs)) {
  update(hcNoContext);
}

// def_ points into defs_, which the shown code never changes after construction. A context outside
// every range leaves def_ null, and then nothing is shown or handled.
void StatusLine::update(HelpContext context) {
  context_ = context;
  def_ = nullptr;
  for (const StatusDef& d : defs_) {
    if (context >= d.min && context <= d.max) {
      def_ = &d;
      break;
    }
  }
}

// An item with command 0 is plain text and never dimmed. Drawing stops at the first item that does
// not fit with its padding: at x 12 in width 20, an item 7 wide fits (19 < 20) and one 8 wide
// stops the row.
void StatusLine::draw() {
  fillRect(extent(), U' ', colors::kStatusNormal);
  if (!def_) return;
  int x = 0;
  for (const StatusItem& item : def_->items) {
    const int l = cstrLength(item.text);
    if (x + l >= width()) break;
    const bool on = item.command == 0 || commandEnabled(item.command);
    const Attr normal = on ? colors::kStatusNormal : colors::kStatusDisabled;
    const Attr hot = on ? colors::kStatusShortcut : colors::kStatusDisabled;
    writeChar(x, 0, U' ', normal);
    writeCStr(x + 1, 0, item.text, normal, hot);
    writeChar(x + l + 1, 0, U' ', normal);
    x += l + 2;
  }
}

// Positions are counted over all items, including those draw left off for lack of room.
int StatusLine::itemAt(Point global) const {
  if (!def_ || !mouseInView(global)) return -1;
  const int lx = makeLocal(global).x;
  int x = 0;
  for (int i = 0; i < static_cast<int>(def_->items.size()); ++i) {
    const int l = cstrLength(def_->items[i].text) + 2;
    if (lx >= x && lx < x + l) return i;
    x += l;
  }
  return -1;
}

// A matching key replaces the event with the command event. A click on an item with no command or
// a disabled one is swallowed, and clicks elsewhere pass through untouched.
void StatusLine::handleEvent(Event& event) {
  View::handleEvent(event);
  if (!def_) return;
  if (event.what == evKeyDown) {
    for (const StatusItem& item : def_->items) {
      if (item.key != kbNoKey && item.key == event.key && item.command != 0 &&
          commandEnabled(item.command)) {
        event = Event::commandEvent(item.command);
        return;
      }
    }
  } else if (event.what == evMouseDown) {
    const int i = itemAt(event.where);
    if (i >= 0) {
      const StatusItem& item = def_->items[i];
      if (item.command != 0 && commandEnabled(item.command))
        event = Event::commandEvent(item.command);
      else
        event.clear();
    }
  }
}

}  // namespace iir::tui
