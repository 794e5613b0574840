// The menu bar with its drop-down menus, and the status line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/view.hpp"

namespace iir::tui {

struct Menu;

// One entry of a menu. A separator has an empty name; a submenu entry has a
// submenu and no command. `key` chooses the entry's command from anywhere
// in the open menu tree (function keys, Alt-X); `keyText` is what the entry
// shows at its right ("F1"), empty for none.
struct MenuItem {
  std::u32string name;  // with "~x~" marks
  Command command = 0;
  KeyCode key = kbNoKey;
  std::u32string keyText;
  HelpContext helpCtx = hcNoContext;
  std::shared_ptr<Menu> submenu;

  static MenuItem item(std::string_view utf8Name, Command command, KeyCode key = kbNoKey,
                       HelpContext helpCtx = hcNoContext, std::string_view keyText = {});
  static MenuItem sub(std::string_view utf8Name, HelpContext helpCtx, Menu menu);
  static MenuItem separator();
  bool isSeparator() const { return name.empty() && !submenu; }
  // An item whose command `view`'s program has disabled is dimmed and
  // cannot be chosen.
  bool enabled(const View& view) const;
};

struct Menu {
  std::vector<MenuItem> items;
};

class MenuBox;

// The menu bar. When it receives cmMenu (or the Alt+hot letter of an entry,
// which also drops that entry's submenu) it runs the menu modally: Left/Right
// move along the bar, Enter/Down open a submenu or choose an item, a hot
// letter chooses, Esc closes a submenu (on the bar it closes the menu),
// a click outside closes the menu; an entry's key chooses its command
// from anywhere. A chosen, enabled command becomes the next pending event.
// Outside the modal run, a key of an entry with an enabled command is turned
// into that command.
class MenuBar : public View {
 public:
  MenuBar(const Rect& bounds, Menu menu);
  ~MenuBar() override;
  void draw() override;
  void handleEvent(Event& event) override;
  HelpContext getHelpCtx() const override;

  // Runs the menu modally, starting at bar entry `start` (with its submenu
  // open when `dropDown`). Returns the chosen enabled command, 0 when it was
  // closed without a choice, and at once when the bar belongs to no program
  // (its box opens in the program, and the program's queue feeds it).
  Command execute(int start = -1, bool dropDown = false);
  // The result of the last run started by handleEvent (0: closed without a
  // choice); lets a subclass react after MenuBar::handleEvent.
  Command lastChoice() const { return lastChoice_; }
  bool lastRunClosedEmpty() const { return ranMenu_ && lastChoice_ == 0; }
  // Clears lastRunClosedEmpty() (call before MenuBar::handleEvent).
  void resetLastRun() {
    ranMenu_ = false;
    lastChoice_ = 0;
  }

  const Menu& menu() const { return menu_; }
  int current() const { return current_; }   // highlighted bar entry, -1 when closed
  bool active() const { return running_; }   // the menu is running
  MenuBox* openBox() const { return box_; }  // the dropped submenu, if any

  // The enabled command bound to `key` anywhere in the tree, or 0.
  Command commandForKey(KeyCode key) const;

  // Runs the menu from bar entry `entry` with its submenu dropped, as Alt
  // and the entry's letter does; the choice is put as the next command.
  void dropDown(int entry);

 private:
  int entryAt(Point global) const;
  int entryX(int index) const;
  int findHot(char32_t letter) const;
  void step(int direction);
  // A run started by an event: its choice becomes the next command.
  void runFrom(int start, bool drop);

  // The modal run's steps: a key or click for the bar or its open box;
  // dropping the current entry's box and closing it; activating a bar entry
  // (its box, or its command); choosing an item; ending the run.
  void menuKey(KeyCode key);
  void boxKey(KeyCode key);
  void menuClick(Point where);
  void dropBox();
  void closeBox();
  void activate(int index);
  void choose(const MenuItem& item);
  void finish(Command choice);

  Menu menu_;
  int current_ = -1;
  int remembered_ = 0;  // the entry the menu last closed on; it reopens there
  bool running_ = false;
  MenuBox* box_ = nullptr;
  Command lastChoice_ = 0;
  bool ranMenu_ = false;
  Command choice_ = 0;     // of the modal run
  bool finished_ = false;  // the modal run has ended
};

// A dropped-down menu (the menu bar creates it; it is only exposed so tests
// and the status line can see which item is highlighted).
class MenuBox : public View {
 public:
  MenuBox(const Rect& bounds, const Menu& menu, MenuBar& bar);
  void draw() override;
  HelpContext getHelpCtx() const override;
  int current() const { return current_; }
  const Menu& menu() const { return menu_; }
  static Rect boundsFor(const Menu& menu, Point topLeft);

  // Moves the highlight `direction` items on (0: stays), past separators.
  void step(int direction);
  void selectFirst();
  void selectLast();
  // Highlights item `index` (not a separator).
  void select(int index) { current_ = index; }
  // The item whose hot letter is `letter`, or -1.
  int hotItem(char32_t letter) const;
  // The item under the global point, or -1.
  int itemAt(Point global) const;

 private:
  const Menu& menu_;
  MenuBar& bar_;
  int current_ = 0;
};

// One item of the status line: a text with "~x~" marks; a key that, while
// the item's definition is shown, becomes its command (kbNoKey: none); a
// command (0: a plain text). A click on an item with a command sends it.
struct StatusItem {
  std::u32string text;
  KeyCode key = kbNoKey;
  Command command = 0;
  static StatusItem make(std::string_view utf8Text, KeyCode key = kbNoKey, Command command = 0);
};

// The items shown while the help context lies in min..max.
struct StatusDef {
  HelpContext min = 0;
  HelpContext max = 0xFFFF;
  std::vector<StatusItem> items;
};

// The bottom row. Shows the first definition whose range holds the help
// context of the top view; items whose command is disabled are dimmed.
class StatusLine : public View {
 public:
  StatusLine(const Rect& bounds, std::vector<StatusDef> defs);
  void draw() override;
  // Sees every key press and click on it before the top view (the program
  // routes them here): a key of a shown item with an enabled command becomes
  // that command.
  void handleEvent(Event& event) override;
  // Chooses the definition for `context`.
  void update(HelpContext context);
  HelpContext context() const { return context_; }
  const StatusDef* shownDef() const { return def_; }

 private:
  int itemAt(Point global) const;
  std::vector<StatusDef> defs_;
  const StatusDef* def_ = nullptr;
  HelpContext context_ = hcNoContext;
};

}  // namespace iir::tui
