/*
 * Implements the view tree: each view keeps bounds in its owner's coordinates and a link to that
 * owner, and a group keeps its children back to front plus one current child. execute() pulls
 * events up the getEvent chain and hands them to routeEvent. drawView() does nothing here, because
 * drawing is pulled: drawTo walks the tree back to front and points each view at the buffer only
 * while its draw() runs.
 */
#include "tui/view.hpp"

#include <algorithm>

#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::tui {

View::View(const Rect& bounds) : bounds_(bounds) {}
View::~View() = default;

void View::setBounds(const Rect& r) {
  bounds_ = r;
  drawView();
}

void View::moveTo(int x, int y) { setBounds(bounds_.moved(x - bounds_.ax, y - bounds_.ay)); }

// Adds the offset of this view and of every owner up to the root, the root's own bounds included.
Point View::makeGlobal(Point local) const {
  Point p{local.x + bounds_.ax, local.y + bounds_.ay};
  for (const View* o = owner_; o != nullptr; o = o->owner_)
    p = p + Point{o->bounds_.ax, o->bounds_.ay};
  return p;
}

Point View::makeLocal(Point global) const {
  const Point origin = makeGlobal({0, 0});
  return global - origin;
}

bool View::mouseInView(Point global) const { return extent().contains(makeLocal(global)); }

void View::show() {
  if (visible_) return;
  visible_ = true;
  // A shown view takes the focus only when its owner has no current view at all.
  if (owner_ && owner_->current() == nullptr && selectable() && !disabled_)
    owner_->setCurrent(this);
  drawView();
}

void View::hide() {
  if (!visible_) return;
  visible_ = false;
  if (owner_ && owner_->current() == this) {
    // visible_ is already false, so focusNext skips this view. With no other candidate the owner
    // is left without a current view.
    if (!owner_->focusNext(true)) owner_->setCurrent(nullptr);
  }
  drawView();
}

bool View::isCurrent() const { return owner_ && owner_->current() == this; }

bool View::focused() const {
  if (!owner_) return true;
  return owner_->current() == this && owner_->focused();
}

void View::focus() {
  if (!visible_ || !selectable() || disabled_) return;
  // Each link of the chain becomes current in its own owner, so the whole chain of current views
  // leads down to this one.
  for (View* v = this; v->owner_ != nullptr; v = v->owner_) v->owner_->setCurrent(v);
}

void View::setDisabled(bool d) {
  disabled_ = d;
  if (d && owner_ && owner_->current() == this) {
    if (!owner_->focusNext(true)) owner_->setCurrent(nullptr);
  }
  drawView();
}

void View::focusChanged(bool) { drawView(); }

HelpContext View::getHelpCtx() const { return helpCtx_; }

void View::handleEvent(Event&) {}

void View::getEvent(Event& event) {
  if (owner_) {
    owner_->getEvent(event);
  } else {
    event.clear();
  }
}

void View::putEvent(const Event& event) {
  if (Program* p = owningProgram()) p->putEvent(event);
}

void View::endModal(Command command) {
  if (owner_) owner_->endModal(command);
}

bool View::valid(Command) { return true; }

void View::draw() {}

void View::drawView() {}

const Palette& View::palette() const { return owner_ ? owner_->palette() : Palette::grayDialog(); }

Program* View::owningProgram() const {
  const View* top = this;
  while (top->owner_ != nullptr) top = top->owner_;
  return dynamic_cast<Program*>(const_cast<View*>(top));
}

bool View::commandEnabled(Command c) const {
  const Program* program = owningProgram();
  return program == nullptr || program->commandEnabled(c);
}

void View::drawTo(CellBuffer& buffer, const Rect& clip, Point origin) {
  if (!visible_) return;
  // g is the view's corner in buffer cells. The clip is narrowed to the view, so draw() cannot
  // paint outside its bounds or its owners' clip.
  const Point g = makeGlobal({0, 0}) - origin;
  drawBuffer_ = &buffer;
  drawOrigin_ = origin;
  drawClip_ = clip.intersect({g.x, g.y, g.x + width(), g.y + height()});
  if (!drawClip_.empty()) draw();
  drawBuffer_ = nullptr;
}

void View::writeChar(int x, int y, char32_t c, Attr attr, int count) {
  if (!drawBuffer_) return;
  const Point g = makeGlobal({x, y}) - drawOrigin_;
  for (int i = 0; i < count; ++i)
    if (drawClip_.contains({g.x + i, g.y})) drawBuffer_->set(g.x + i, g.y, {c, attr});
}

void View::writeStr(int x, int y, std::u32string_view text, Attr attr) {
  if (!drawBuffer_) return;
  const Point g = makeGlobal({x, y}) - drawOrigin_;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Point p{g.x + static_cast<int>(i), g.y};
    if (drawClip_.contains(p)) drawBuffer_->set(p.x, p.y, {text[i], attr});
  }
}

void View::writeStr(int x, int y, std::string_view utf8, Attr attr) {
  writeStr(x, y, std::u32string_view(toU32(utf8)), attr);
}

// Each tilde toggles between normal and hot and takes no column, so "~F~ile" writes F hot at x and
// "ile" normal after it.
void View::writeCStr(int x, int y, std::u32string_view marked, Attr normal, Attr hot) {
  bool inHot = false;
  int col = x;
  for (char32_t c : marked) {
    if (c == U'~') {
      inHot = !inHot;
      continue;
    }
    writeChar(col++, y, c, inHot ? hot : normal);
  }
}

void View::fillRect(const Rect& r, char32_t c, Attr attr) {
  for (int y = r.ay; y < r.by; ++y) writeChar(r.ax, y, c, attr, r.width());
}

void View::setCursor(int x, int y) { cursor_ = {x, y}; }
void View::showCursor() { cursorVisible_ = true; }
void View::hideCursor() { cursorVisible_ = false; }

// ---- Group ----

Group::Group(const Rect& bounds) : View(bounds) {}

Group::~Group() {
  // Borrowed children are not ours; detach them so they do not point here.
  for (View* v : order_) v->owner_ = nullptr;
}

void Group::insertView(std::unique_ptr<View> child) {
  View* v = child.get();
  owned_.push_back(std::move(child));
  insertBorrowed(*v);
}

void Group::insertBorrowed(View& child) {
  child.owner_ = this;
  // ofCentered is two bits, and both must be set. An 80-wide owner with a 40-wide child gives x =
  // 20.
  if ((child.options_ & ofCentered) == ofCentered) {
    const int x = (width() - child.width()) / 2;
    const int y = (height() - child.height()) / 2;
    child.bounds_ = child.bounds_.moved(x - child.bounds_.ax, y - child.bounds_.ay);
  }
  order_.push_back(&child);
  // The newest child that can take the focus becomes current, replacing any earlier one.
  if (child.visible() && child.selectable() && !child.disabled()) setCurrent(&child);
  drawView();
}

void Group::remove(View* child) {
  auto it = std::find(order_.begin(), order_.end(), child);
  if (it == order_.end()) return;
  // The removed view is told directly that it lost the focus, and current_ is cleared without
  // setCurrent. This way the view chosen below is the only one told that it gained the focus.
  if (current_ == child) {
    child->focusChanged(false);
    current_ = nullptr;
  }
  order_.erase(it);
  child->owner_ = nullptr;
  // The topmost remaining view that can take the focus gets it.
  if (current_ == nullptr) {
    for (auto r = order_.rbegin(); r != order_.rend(); ++r) {
      if ((*r)->visible() && (*r)->selectable() && !(*r)->disabled()) {
        setCurrent(*r);
        break;
      }
    }
  }
  // An owned child is destroyed last, after the group no longer refers to it. A borrowed child is
  // not in owned_ and survives.
  auto owned = std::find_if(owned_.begin(), owned_.end(),
                            [child](const std::unique_ptr<View>& p) { return p.get() == child; });
  if (owned != owned_.end()) owned_.erase(owned);
  drawView();
}

void Group::sendToBack(View* child) {
  auto it = std::find(order_.begin(), order_.end(), child);
  // rotate moves the child to the front and keeps the rest in order: [A, B, C] with C gives [C, A,
  // B].
  if (it != order_.end()) std::rotate(order_.begin(), it, it + 1);
}

void Group::setCurrent(View* child) {
  if (current_ == child) return;
  View* old = current_;
  current_ = child;
  if (old) old->focusChanged(false);
  if (child) child->focusChanged(true);
}

bool Group::focusNext(bool forwards) {
  const int n = static_cast<int>(order_.size());
  if (n == 0) return false;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (order_[i] == current_) start = i;
  if (start < 0) start = forwards ? n - 1 : 0;
  for (int k = 1; k <= n; ++k) {
    // The double modulo keeps backward steps in range. With n = 3, start 0 and k = 1 backwards,
    // ((−1 % 3) + 3) % 3 = 2.
    const int i = ((start + (forwards ? k : -k)) % n + n) % n;
    View* v = order_[i];
    if (v->visible() && v->selectable() && !v->disabled()) {
      // Coming round to the current view means it is the only candidate, so nothing moves.
      if (v == current_) return false;
      setCurrent(v);
      return true;
    }
  }
  return false;
}

namespace {
// Keeps the modal stack of the group's program in step with execute(), also
// when an exception (a test's exhausted input) leaves the loop. A group that
// stands alone has no program and no stack to keep.
struct ModalGuard {
  Program* program;
  explicit ModalGuard(Group& g) : program(g.owningProgram()) {
    if (program) program->pushModal(&g);
  }
  ~ModalGuard() {
    if (program) program->popModal();
  }
};
}  // namespace

Command Group::execute() {
  const bool wasModal = modal_;
  modal_ = true;
  // Restore puts the earlier modal_ back on any exit, an exception included. It is built before
  // guard, so the modal stack is popped first and the flag reset afterwards.
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{modal_, wasModal};
  ModalGuard guard(*this);
  Command result;
  // A result that valid() rejects restarts the loop with endState_ and ending_ cleared.
  do {
    endState_ = 0;
    ending_ = false;
    while (!ending_) {
      Event e;
      getEvent(e);
      if (e.what != evNothing) handleEvent(e);
    }
    result = endState_;
  } while (!valid(result));
  return result;
}

Command Group::execView(View& view) {
  View* saved = current_;
  insertBorrowed(view);
  setCurrent(&view);
  // Remover takes the view out on every exit. It returns the focus to the earlier current child
  // only if that child is still in the group.
  struct Remover {
    Group& group;
    View& view;
    View* saved;
    ~Remover() {
      group.remove(&view);
      if (saved && std::find(group.order_.begin(), group.order_.end(), saved) != group.order_.end())
        group.setCurrent(saved);
    }
  } remover{*this, view, saved};
  if (auto* g = dynamic_cast<Group*>(&view)) return g->execute();
  return cmCancel;
}

void Group::endModal(Command command) {
  // Only a group inside execute() records the end. Any other passes it up through its owners to
  // the nearest modal group.
  if (modal_) {
    endState_ = command;
    ending_ = true;
  } else {
    View::endModal(command);
  }
}

void Group::handleEvent(Event& event) {
  View::handleEvent(event);
  routeEvent(event);
}

void Group::routeEvent(Event& event) {
  if (event.what == evNothing) return;
  if (event.what & evMouse) {
    // Mouse events go to the topmost visible child under the pointer and stop there, handled or
    // not; a disabled child also stops them. A press first focuses that child if it can take the
    // focus.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      View* v = *it;
      if (!v->visible() || !v->mouseInView(event.where)) continue;
      if (event.what == evMouseDown && v->selectable() && !v->disabled() && v != current_) {
        setCurrent(v);
      }
      if (!v->disabled()) v->handleEvent(event);
      return;
    }
    return;
  }
  if (event.what & evBroadcast) {
    // Copy: a handler may insert or remove views.
    const std::vector<View*> views = order_;
    for (View* v : views) {
      if (event.what == evNothing) return;
      v->handleEvent(event);
    }
    return;
  }
  const std::vector<View*> views = order_;
  // Each pass reaches every visible, enabled view with the option set, the current view included,
  // and stops once the event is cleared.
  auto pass = [&](Phase phase, std::uint16_t option) {
    phase_ = phase;
    for (View* v : views) {
      if (event.what == evNothing) break;
      if ((v->options() & option) && v->visible() && !v->disabled()) v->handleEvent(event);
    }
  };
  pass(Phase::PreProcess, ofPreProcess);
  if (event.what != evNothing && current_ && current_->visible()) {
    phase_ = Phase::Focused;
    current_->handleEvent(event);
  }
  if (event.what != evNothing) pass(Phase::PostProcess, ofPostProcess);
  phase_ = Phase::Focused;
}

HelpContext Group::getHelpCtx() const {
  // The deepest nonzero context wins: a dialog with context 5 whose focused field has 12 reports
  // 12. A field with none lets the 5 through.
  HelpContext h = current_ ? current_->getHelpCtx() : hcNoContext;
  return h != hcNoContext ? h : helpCtx_;
}

void Group::draw() {}

const Palette& Group::palette() const {
  if (palette_) return *palette_;
  return View::palette();
}

void Group::drawTo(CellBuffer& buffer, const Rect& clip, Point origin) {
  if (!visible_) return;
  // The group's own draw() paints first, then the children back to front inside the group's clip,
  // so later children cover earlier ones.
  View::drawTo(buffer, clip, origin);
  const Point g = makeGlobal({0, 0}) - origin;
  const Rect inner = clip.intersect({g.x, g.y, g.x + width(), g.y + height()});
  if (inner.empty()) return;
  for (View* v : order_) v->drawTo(buffer, inner, origin);
}

CellBuffer renderView(View& view) {
  CellBuffer buffer(view.width(), view.height());
  view.drawTo(buffer, buffer.extent(), view.makeGlobal({0, 0}));
  return buffer;
}

}  // namespace iir::tui
