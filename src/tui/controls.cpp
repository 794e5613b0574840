/*
 * Implements the dialog controls: wrapped and centred static text, labels that focus a linked
 * view, push buttons with shadows, radio and check clusters, and a one-line editor. Each control
 * paints itself from the palette and reacts in handleEvent. Hot letters always work as Alt+letter,
 * but work as plain letters only while the owner is in its post-process phase (or, for clusters,
 * while focused). Buttons act by queuing their command with putEvent, and clusters act by changing
 * value_. InputLine keeps its cursor, selection and scroll offset in fields that adjustFirstPos
 * brings back into agreement after every change.
 */
#include "tui/controls.hpp"

#include <algorithm>

#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::tui {

namespace {

// Splits a static text into the lines it shows in `width` columns.
struct LaidLine {
  std::u32string text;
  // Set on every line of a paragraph that began with kCentreMark, including that paragraph's
  // wrapped continuations.
  bool centred;
};

// Each CR and each LF ends a paragraph on its own, so a CR LF pair yields an empty line between.
// Each paragraph is then wrapped at the last blank at or before column `width`. For example, at
// width 10, "alpha beta gamma" cuts at its blank at index 10 into "alpha beta" and " gamma", and
// the continuation loses its blank to become "gamma".
std::vector<LaidLine> layOut(const std::u32string& text, int width) {
  std::vector<LaidLine> lines;
  // A non-positive width gives no lines, so draw() shows only its blank fill.
  if (width <= 0) return lines;
  std::size_t start = 0;
  // The `<=` makes an empty text, or one ending in a separator, still yield a final empty
  // paragraph. The loop ends only through the break below.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(U"\r\n", start);
    if (end == std::u32string::npos) end = text.size();
    std::u32string para = text.substr(start, end - start);
    bool centred = false;
    if (!para.empty() && para.front() == kCentreMark) {
      centred = true;
      para.erase(0, 1);
    }
    bool first = true;
    // A do-while so that an empty paragraph still gives one empty line; the about window's blank
    // rows rely on this.
    do {
      if (!first) {
        // A broken line's continuation does not start with the blank it broke at.
        const auto nb = para.find_first_not_of(U' ');
        para.erase(0, nb == std::u32string::npos ? para.size() : nb);
      }
      first = false;
      std::size_t cut = para.size();
      if (static_cast<int>(para.size()) > width) {
        // rfind looks at indices up to and including `width`, so a blank exactly at `width` keeps
        // a full-width first part. A blank at index 0 would give an empty piece, so it is treated
        // like no blank at all: a hard cut at `width`.
        const auto blank = para.rfind(U' ', static_cast<std::size_t>(width));
        cut =
            (blank == std::u32string::npos || blank == 0) ? static_cast<std::size_t>(width) : blank;
      }
      lines.push_back({para.substr(0, cut), centred});
      para.erase(0, cut);
    } while (!para.empty() && para.find_first_not_of(U' ') != std::u32string::npos);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// ---- StaticText ----

StaticText::StaticText(const Rect& bounds, std::string_view utf8)
    : View(bounds), text_(toU32(utf8)) {}

void StaticText::setText(std::string_view utf8) {
  text_ = toU32(utf8);
  drawView();
}

// Clears the view, then writes laid-out lines from the top and drops any that fall below the
// height. A centred line starts at (width − len) / 2, so 13 characters in 50 columns start at
// column 18.
void StaticText::draw() {
  const Attr attr = palette().staticText;
  fillRect(extent(), U' ', attr);
  int y = 0;
  for (const LaidLine& line : layOut(text_, width())) {
    if (y >= height()) break;
    const int len = static_cast<int>(line.text.size());
    const int x = line.centred ? std::max(0, (width() - len) / 2) : 0;
    writeStr(x, y++, std::u32string_view(line.text), attr);
  }
}

// ---- Label ----

Label::Label(const Rect& bounds, std::string_view utf8, View* link)
    : StaticText(bounds, utf8), marked_(toU32(utf8)), link_(link) {
  // Pre- and post-processing let the label see keys while its linked view or another view holds
  // the focus.
  options_ |= ofPreProcess | ofPostProcess;
}

// The label is lit while its linked view has the focus. marked_ keeps the tilde-marked text, so
// writeCStr shows the hot letter in the shortcut colour.
void Label::draw() {
  const Palette& p = palette();
  const bool lit = link_ && link_->focused();
  const Attr normal = lit ? p.labelSelected : p.labelNormal;
  fillRect(extent(), U' ', normal);
  writeCStr(1, 0, marked_, normal, p.labelShortcut);
}

void Label::handleEvent(Event& event) {
  StaticText::handleEvent(event);
  if (!link_) return;
  if (event.what == evMouseDown) {
    link_->focus();
    event.clear();
    return;
  }
  if (event.what != evKeyDown) return;
  const char32_t hot = hotLetter(marked_);
  if (hot == 0) return;
  // A plain letter counts only during the owner's post-process pass. An Alt+letter counts in any
  // pass.
  const bool plain = owner() && owner()->phase() == Phase::PostProcess && isPrintable(event.key) &&
                     foldCase(event.key) == hot;
  if (event.key == altKey(hot) || plain) {
    link_->focus();
    event.clear();
  }
}

// ---- Button ----

Button::Button(const Rect& bounds, std::string_view utf8, Command command, std::uint8_t flags)
    : View(bounds), title_(toU32(utf8)), command_(command), flags_(flags) {
  options_ |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
}

void Button::draw() {
  const Palette& p = palette();
  // Priority runs disabled, then focused, then default, then normal. A button is drawn as disabled
  // when either its command is disabled in the program or the view itself is disabled.
  const bool off = !commandEnabled(command_) || disabled();
  const Attr face = off           ? p.buttonDisabled
                    : focused()   ? p.buttonSelected
                    : isDefault() ? p.buttonDefault
                                  : p.buttonNormal;
  const Attr hot = off ? p.buttonDisabled : p.buttonShortcut;
  const int w = width();
  // The face takes w − 1 columns, leaving the last column for the shadow. The title is centred in
  // the face by its cstrLength.
  const int faceWidth = std::max(1, w - 1);
  writeChar(0, 0, U' ', face, faceWidth);
  const int len = cstrLength(title_);
  writeCStr(std::max(0, (faceWidth - len) / 2), 0, title_, face, hot);
  // The shadow: half blocks to the right and below.
  writeChar(w - 1, 0, U'\u2584', p.buttonShadow);
  // Rows below the face get a blank in column 0 and upper half blocks from column 1 on, so the
  // shadow sits one column to the right of the face.
  for (int y = 1; y < height(); ++y) {
    writeChar(0, y, U' ', p.buttonShadow);
    writeChar(1, y, U'\u2580', p.buttonShadow, w - 1);
  }
}

// A disabled button queues nothing. An enabled one puts its command on the event queue rather than
// acting at once.
void Button::press() {
  if (!commandEnabled(command_) || disabled()) return;
  putEvent(Event::commandEvent(command_));
}

void Button::handleEvent(Event& event) {
  View::handleEvent(event);
  switch (event.what) {
    case evMouseDown:
      if (mouseInView(event.where)) {
        press();
        event.clear();
      }
      break;
    case evKeyDown: {
      const char32_t hot = hotLetter(title_);
      // Space and Enter press the button only when it is focused and the owner is in its focused
      // phase.
      const bool inFocus = focused() && owner() && owner()->phase() == Phase::Focused;
      const bool plainHot = hot != 0 && isPrintable(event.key) && foldCase(event.key) == hot &&
                            owner() && owner()->phase() == Phase::PostProcess;
      if ((hot != 0 && event.key == altKey(hot)) || plainHot ||
          (inFocus && (event.key == U' ' || event.key == kbEnter))) {
        press();
        event.clear();
      }
      break;
    }
    case evBroadcast:
      // Only the default button answers the cmDefault broadcast, and only while its command is
      // enabled.
      if (event.command == cmDefault && isDefault() && commandEnabled(command_)) {
        press();
        event.clear();
      }
      break;
    default:
      break;
  }
}

// ---- Cluster ----

Cluster::Cluster(const Rect& bounds, std::vector<std::string> utf8Items) : View(bounds) {
  options_ |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  for (const std::string& s : utf8Items) items_.push_back(toU32(s));
}

void Cluster::setValue(std::uint16_t v) {
  value_ = v;
  valueSet();
  drawView();
}

// The base cluster ignores selection moves. RadioButtons overrides this so its value follows the
// selection.
void Cluster::movedTo(int) {}

// Items run down the columns, `height` items to a column; a zero height counts as one. A column's
// width is its widest item plus 6, because the text starts 5 cells into the column. With height 3
// and 4 items, items 0..2 fill column 0 and item 3 sits in column 1.
int Cluster::columnWidth(int column) const {
  const int h = std::max(1, height());
  int w = 0;
  for (int i = column * h; i < std::min(itemCount(), (column + 1) * h); ++i)
    w = std::max(w, cstrLength(items_[i]));
  return w + 6;
}

// The x origin is the sum of the widths of the earlier columns. With height 3, item 4 lies in
// column 1 at row 1, at x = columnWidth(0).
Point Cluster::itemOrigin(int item) const {
  const int h = std::max(1, height());
  int x = 0;
  for (int c = 0; c < item / h; ++c) x += columnWidth(c);
  return {x, item % h};
}

// A linear scan that gives −1 when the point lies in no item's cell span, for example below the
// last item of a short column.
int Cluster::itemAt(Point local) const {
  for (int i = 0; i < itemCount(); ++i) {
    const Point o = itemOrigin(i);
    if (local.y == o.y && local.x >= o.x && local.x < o.x + columnWidth(i / std::max(1, height())))
      return i;
  }
  return -1;
}

// For each item, the whole column width is blanked, the icon is written at the origin, the mark at
// +2 and the text at +5. The cursor sits on the selected item's mark cell.
void Cluster::draw() {
  const Palette& p = palette();
  const Attr normal = disabled() ? p.clusterDisabled : p.clusterNormal;
  fillRect(extent(), U' ', normal);
  const bool inFocus = focused();
  for (int i = 0; i < itemCount(); ++i) {
    const Point o = itemOrigin(i);
    const Attr a = (inFocus && i == sel_) ? p.clusterSelected : normal;
    const Attr hot = disabled() ? normal : p.clusterShortcut;
    const int w = columnWidth(i / std::max(1, height()));
    writeChar(o.x, o.y, U' ', a, w);
    writeStr(o.x, o.y, icon(), a);
    if (marked(i)) writeChar(o.x + 2, o.y, markChar(), a);
    writeCStr(o.x + 5, o.y, items_[i], a, hot);
  }
  if (inFocus && itemCount() > 0) {
    const Point o = itemOrigin(sel_);
    setCursor(o.x + 2, o.y);
    showCursor();
  } else {
    hideCursor();
  }
}

// movedTo runs before press. For radio buttons both set the value to the item; for check boxes
// only press toggles the item's bit.
void Cluster::choose(int item) {
  sel_ = item;
  movedTo(item);
  press(item);
  drawView();
}

void Cluster::handleEvent(Event& event) {
  View::handleEvent(event);
  const int n = itemCount();
  if (n == 0) return;
  if (event.what == evMouseDown) {
    const int i = itemAt(makeLocal(event.where));
    if (i >= 0) choose(i);
    // A click is consumed even when it hits no item.
    event.clear();
    return;
  }
  if (event.what != evKeyDown) return;
  const bool inFocus = focused() && owner() && owner()->phase() == Phase::Focused;
  if (inFocus) {
    const int h = std::max(1, height());
    int next = -1;
    switch (event.key) {
      case kbUp:
        // Up and Down wrap around, so Up from item 0 of 4 goes to 3. Left and Right jump a whole
        // column and stop at the edges: with height 3 and 4 items, Right from 0 goes to 3, while
        // Right from 1 does not move.
        next = (sel_ + n - 1) % n;
        break;
      case kbDown:
        next = (sel_ + 1) % n;
        break;
      case kbRight:
        next = sel_ + h < n ? sel_ + h : -1;
        break;
      case kbLeft:
        next = sel_ - h >= 0 ? sel_ - h : -1;
        break;
      case U' ':
        press(sel_);
        drawView();
        event.clear();
        return;
      default:
        break;
    }
    if (event.key == kbUp || event.key == kbDown || event.key == kbLeft || event.key == kbRight) {
      if (next >= 0) {
        sel_ = next;
        movedTo(sel_);
        drawView();
      }
      // Arrow keys are consumed even when the selection cannot move, so they never leave the
      // cluster.
      event.clear();
      return;
    }
  }
  const bool plainAllowed = (owner() && owner()->phase() == Phase::PostProcess) || inFocus;
  for (int i = 0; i < n; ++i) {
    const char32_t hot = hotLetter(items_[i]);
    if (hot == 0) continue;
    const bool plain = plainAllowed && isPrintable(event.key) && foldCase(event.key) == hot;
    if (event.key == altKey(hot) || plain) {
      // A hot letter both focuses the cluster and chooses the item.
      focus();
      choose(i);
      event.clear();
      return;
    }
  }
}

// For RadioButtons the value is the chosen index. For CheckBoxes bit i stands for item i, so
// pressing item 2 toggles the value by 4.
void RadioButtons::press(int item) { value_ = static_cast<std::uint16_t>(item); }

void RadioButtons::movedTo(int item) { value_ = static_cast<std::uint16_t>(item); }

void CheckBoxes::press(int item) { value_ ^= static_cast<std::uint16_t>(1U << item); }

// ---- InputLine ----

bool InputLine::overwriteMode() const {
  // While the line belongs to a program, overwrite mode is the program's single setting, shared by
  // all its input lines. Otherwise the line keeps its own flag.
  const Program* program = owningProgram();
  return program != nullptr ? program->overwriteMode() : ownOverwrite_;
}

void InputLine::setOverwriteMode(bool on) {
  if (Program* program = owningProgram()) {
    program->setOverwriteMode(on);
  } else {
    ownOverwrite_ = on;
  }
}

InputLine::InputLine(const Rect& bounds, int capacity) : View(bounds), capacity_(capacity) {
  options_ |= ofSelectable | ofFirstClick;
}

std::string InputLine::text() const { return toUtf8(data_); }

// The text is cut to capacity_ characters and the cursor is placed at its end. The selection is
// cleared and the view scrolled so the cursor shows.
void InputLine::setText(std::string_view utf8) {
  data_ = toU32(utf8);
  if (static_cast<int>(data_.size()) > capacity_) data_.resize(capacity_);
  curPos_ = static_cast<int>(data_.size());
  selStart_ = selEnd_ = anchor_ = 0;
  firstPos_ = 0;
  adjustFirstPos();
  drawView();
}

void InputLine::setCursorPos(int pos) {
  curPos_ = std::clamp(pos, 0, static_cast<int>(data_.size()));
  adjustFirstPos();
  drawView();
}

void InputLine::selectAll(bool enable) {
  selStart_ = 0;
  selEnd_ = enable ? static_cast<int>(data_.size()) : 0;
  curPos_ = selEnd_;
  anchor_ = 0;
  firstPos_ = 0;
  adjustFirstPos();
  drawView();
}

// Gaining the focus selects the whole text, so the first typed character replaces it. Losing the
// focus clears the selection.
void InputLine::focusChanged(bool gained) {
  selectAll(gained);
  View::focusChanged(gained);
}

// Does nothing when there is no selection. Otherwise it leaves the cursor where the selection
// began.
void InputLine::deleteSelection() {
  if (!hasSelection()) return;
  data_.erase(selStart_, selEnd_ - selStart_);
  curPos_ = selStart_;
  selStart_ = selEnd_ = 0;
}

void InputLine::adjustFirstPos() {
  // The text shows between the two arrow columns, in width − 2 cells; the
  // cursor may stand just after the last of them, on the right arrow's
  // column, so a field exactly as wide as its text does not scroll.
  const int room = std::max(1, width() - 2);
  if (curPos_ < firstPos_) firstPos_ = curPos_;
  // For example, at width 10 (room 8) with the cursor at 12, firstPos becomes 4, and the cursor
  // appears at column 12 − 4 + 1 = 9, the right arrow's column.
  if (curPos_ - firstPos_ > room) firstPos_ = curPos_ - room;
  firstPos_ = std::clamp(firstPos_, 0, std::max(0, static_cast<int>(data_.size())));
}

// Text is drawn in columns 1..room. The left arrow shows while text is scrolled off to the left,
// and the right arrow while more text lies beyond the field. The selection is highlighted only
// when the field has the focus.
void InputLine::draw() {
  const Palette& p = palette();
  const bool inFocus = focused();
  const Attr attr = inFocus ? p.inputSelected : p.inputNormal;
  fillRect(extent(), U' ', attr);
  const int room = std::max(0, width() - 2);
  const int size = static_cast<int>(data_.size());
  for (int i = 0; i < room && firstPos_ + i < size; ++i) {
    const int k = firstPos_ + i;
    const bool sel = inFocus && k >= selStart_ && k < selEnd_;
    writeChar(1 + i, 0, data_[k], sel ? p.inputSelection : attr);
  }
  if (firstPos_ > 0) writeChar(0, 0, U'\u25C4', p.inputArrows);
  if (size - firstPos_ > room) writeChar(width() - 1, 0, U'\u25BA', p.inputArrows);
  setCursor(curPos_ - firstPos_ + 1, 0);
  if (inFocus)
    showCursor();
  else
    hideCursor();
}

void InputLine::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what == evMouseDown && mouseInView(event.where)) {
    const Point local = makeLocal(event.where);
    // The click column maps to the text position firstPos + x − 1, clamped to the text. A click on
    // the left arrow's column therefore lands one position before firstPos.
    curPos_ = std::clamp(firstPos_ + local.x - 1, 0, static_cast<int>(data_.size()));
    selStart_ = selEnd_ = anchor_ = 0;
    adjustFirstPos();
    drawView();
    event.clear();
    return;
  }
  if (event.what != evKeyDown) return;
  const int size = static_cast<int>(data_.size());
  const KeyCode k = event.key;
  // When extending with no selection yet, the anchor is set at the old cursor. The selection then
  // spans from the anchor to the cursor in either direction: from cursor 5, two Shift+Left presses
  // select 3..5.
  auto moveTo = [&](int pos, bool extend) {
    if (extend) {
      if (!hasSelection()) anchor_ = curPos_;
      curPos_ = std::clamp(pos, 0, size);
      selStart_ = std::min(anchor_, curPos_);
      selEnd_ = std::max(anchor_, curPos_);
    } else {
      curPos_ = std::clamp(pos, 0, size);
      selStart_ = selEnd_ = 0;
    }
  };
  switch (k) {
    case kbLeft:
    case kbShiftLeft:
      moveTo(curPos_ - 1, k == kbShiftLeft);
      break;
    case kbRight:
    case kbShiftRight:
      moveTo(curPos_ + 1, k == kbShiftRight);
      break;
    case kbHome:
    case kbShiftHome:
      moveTo(0, k == kbShiftHome);
      break;
    case kbEnd:
    case kbShiftEnd:
      moveTo(size, k == kbShiftEnd);
      break;
    case kbBack:
      if (hasSelection()) {
        deleteSelection();
      } else if (curPos_ > 0) {
        data_.erase(--curPos_, 1);
      }
      selStart_ = selEnd_ = 0;
      break;
    case kbDel:
      if (hasSelection()) {
        deleteSelection();
      } else if (curPos_ < size) {
        data_.erase(curPos_, 1);
      }
      selStart_ = selEnd_ = 0;
      break;
    case kbIns:
      setOverwriteMode(!overwriteMode());
      break;
    default:
      // Keys that are not printable return without being cleared, so the dialog can still handle
      // them.
      if (!isPrintable(k)) return;  // Tab, Enter, Esc, Alt keys: not ours
      deleteSelection();
      if (overwriteMode() && curPos_ < static_cast<int>(data_.size())) data_.erase(curPos_, 1);
      // In insert mode a full field drops the typed key, although any selection has already been
      // deleted. In overwrite mode the character under the cursor is removed first, so typing
      // still works in a full field.
      if (static_cast<int>(data_.size()) < capacity_) data_.insert(data_.begin() + curPos_++, k);
      selStart_ = selEnd_ = 0;
      break;
  }
  // Every key handled here re-scrolls the view, redraws it and is consumed.
  adjustFirstPos();
  drawView();
  event.clear();
}

}  // namespace iir::tui
