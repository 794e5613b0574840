/*
 * Draws the border of a window and handles the commands and keys that windows and dialogs answer.
 * The Window constructor inserts a Frame over its whole extent, and the Frame reads the owner's
 * title, frame style and focus at each draw. A click on the close mark posts cmClose for the
 * owner; Window consumes it and, when modal, posts cmCancel, which, like cmOK, cmYes and cmNo,
 * ends the loop through endModal. Dialog changes only the palette and frame style, and adds Esc as
 * cmCancel.
 */
#include "tui/window.hpp"

#include <algorithm>

#include "tui/text.hpp"

namespace iir::tui {

namespace {
struct BoxChars {
  char32_t tl, tr, bl, br, h, v;
};
constexpr BoxChars kSingle{U'┌', U'┐', U'└', U'┘', U'─', U'│'};
constexpr BoxChars kDouble{U'╔', U'╗', U'╚', U'╝', U'═', U'║'};
}  // namespace

Frame::Frame(const Rect& bounds) : View(bounds) {}

void Frame::draw() {
  const auto* window = dynamic_cast<const Window*>(owner());
  const Palette& p = palette();
  const bool active = owner() && owner()->focused();
  const Attr attr = active ? p.frameActive : p.framePassive;
  // Double lines need focus as well as the Double style, so an unfocused Dialog draws single
  // lines.
  const bool dbl = active && window && window->frameStyle() == FrameStyle::Double;
  const BoxChars& b = dbl ? kDouble : kSingle;
  const int w = width(), h = height();
  writeChar(0, 0, b.tl, attr);
  writeChar(1, 0, b.h, attr, w - 2);
  writeChar(w - 1, 0, b.tr, attr);
  for (int y = 1; y < h - 1; ++y) {
    writeChar(0, y, b.v, attr);
    writeChar(w - 1, y, b.v, attr);
  }
  writeChar(0, h - 1, b.bl, attr);
  writeChar(1, h - 1, b.h, attr, w - 2);
  writeChar(w - 1, h - 1, b.br, attr);
  if (window && !window->title().empty()) {
    std::u32string t = U" " + window->title() + U" ";
    // Twelve columns stay free for the corners and the close mark: w = 40 and title "Edit" give "
    // Edit ", 6 characters, drawn from column 17; at w ≤ 12 room is 0 and the title shrinks to
    // nothing.
    const int room = std::max(0, w - 12);
    if (static_cast<int>(t.size()) > room) t.resize(room);
    writeStr((w - static_cast<int>(t.size())) / 2, 0, std::u32string_view(t), attr);
  }
  if (active) {
    writeStr(2, 0, std::u32string_view(U"[ ]"), attr);
    writeChar(3, 0, U'■', p.frameIcon);
  }
}

void Frame::handleEvent(Event& event) {
  View::handleEvent(event);
  if (event.what != evMouseDown) return;
  const Point local = makeLocal(event.where);
  // Columns 2 to 4 are where draw puts "[■]"; clicks count only while the owner is focused,
  // because only then is the mark drawn.
  if (local.y == 0 && local.x >= 2 && local.x <= 4 && owner() && owner()->focused()) {
    putEvent(Event::commandEvent(cmClose, owner()));
    event.clear();
  }
}

Window::Window(const Rect& bounds, std::string_view utf8Title)
    : Group(bounds), title_(toU32(utf8Title)) {
  options_ |= ofSelectable | ofTopSelect;
  setPalette(&Palette::blueWindow());
  frame_ = insert(std::make_unique<Frame>(extent()));
}

void Window::setTitle(std::string_view utf8) {
  title_ = toU32(utf8);
  drawView();
}

void Window::draw() { fillRect(extent(), U' ', palette().interior); }

void Window::handleEvent(Event& event) {
  Group::handleEvent(event);
  if (event.what == evCommand) {
    switch (event.command) {
      case cmClose:
        // A close addressed to another window passes on; outside a modal loop the close is only
        // consumed.
        if (event.info == nullptr || event.info == this) {
          event.clear();
          if (modal_) putEvent(Event::commandEvent(cmCancel));
        }
        break;
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (modal_) {
          endModal(event.command);
          event.clear();
        }
        break;
      default:
        break;
    }
  } else if (event.what == evKeyDown) {
    switch (event.key) {
      case kbTab:
        focusNext(true);
        event.clear();
        break;
      case kbShiftTab:
        focusNext(false);
        event.clear();
        break;
      case kbEnter: {
        Event def;
        def.what = evBroadcast;
        def.command = cmDefault;
        Group::handleEvent(def);
        event.clear();
        break;
      }
      default:
        break;
    }
  }
}

Dialog::Dialog(const Rect& bounds, std::string_view utf8Title) : Window(bounds, utf8Title) {
  setPalette(&Palette::grayDialog());
  setFrameStyle(FrameStyle::Double);
}

void Dialog::handleEvent(Event& event) {
  // Esc is tested after Window's handling, so a key already cleared there does not cancel.
  Window::handleEvent(event);
  if (event.isKey(kbEsc)) {
    putEvent(Event::commandEvent(cmCancel));
    event.clear();
  }
}

}  // namespace iir::tui
