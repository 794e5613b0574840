// The controls of dialogs: static text, label, button, radio buttons, check
// boxes and the single-line input line. Texts are given in UTF-8; "~x~"
// marks a hot letter.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tui/view.hpp"

namespace iir::tui {

// Text laid out in the view's rectangle: a carriage return (or line feed)
// starts a new line, a line beginning with code 3 is centred in the width,
// and a line longer than the width is broken at its last blank that fits.
// Leading blanks are kept.
class StaticText : public View {
 public:
  StaticText(const Rect& bounds, std::string_view utf8);
  void draw() override;
  const std::u32string& text() const { return text_; }
  void setText(std::string_view utf8);

 private:
  std::u32string text_;
};

// A label for a control: its hot letter (Alt+letter anywhere in the dialog,
// or the plain letter when the focused control does not take it) and a
// click focus the linked control; it is highlighted while that control has
// the focus.
class Label : public StaticText {
 public:
  Label(const Rect& bounds, std::string_view utf8, View* link);
  void draw() override;
  void handleEvent(Event& event) override;
  View* link() const { return link_; }

 private:
  std::u32string marked_;
  View* link_;
};

enum ButtonFlags : std::uint8_t { bfNormal = 0, bfDefault = 1 };

// A push button with a shadow. Pressing it (Space or Enter while focused,
// its hot letter, a click, or Enter anywhere in the dialog for the default
// button) puts its command as the next event, if the command is enabled.
class Button : public View {
 public:
  Button(const Rect& bounds, std::string_view utf8, Command command, std::uint8_t flags = bfNormal);
  void draw() override;
  void handleEvent(Event& event) override;
  void press();
  Command command() const { return command_; }
  bool isDefault() const { return (flags_ & bfDefault) != 0; }

 private:
  std::u32string title_;
  Command command_;
  std::uint8_t flags_;
};

// Items in columns of the view's height; Up/Down (and Left/Right between
// columns) move within, a hot letter selects its item.
class Cluster : public View {
 public:
  Cluster(const Rect& bounds, std::vector<std::string> utf8Items);
  void draw() override;
  void handleEvent(Event& event) override;

  std::uint16_t value() const { return value_; }
  void setValue(std::uint16_t v);
  int selectedItem() const { return sel_; }  // the item under the cursor
  int itemCount() const { return static_cast<int>(items_.size()); }

 protected:
  // The mark shown between the brackets for item i.
  virtual bool marked(int item) const = 0;
  // Space, a click or the hot letter on item i.
  virtual void press(int item) = 0;
  // The cursor moved to item i.
  virtual void movedTo(int item);
  // setValue() stored a new value (radio buttons put the cursor on it).
  virtual void valueSet() {}
  virtual std::u32string_view icon() const = 0;  // " ( ) " or " [ ] "
  virtual char32_t markChar() const = 0;

  std::vector<std::u32string> items_;
  std::uint16_t value_ = 0;
  int sel_ = 0;

 private:
  Point itemOrigin(int item) const;
  int itemAt(Point local) const;
  int columnWidth(int column) const;
  // Moves the cursor to `item` and presses it.
  void choose(int item);
};

// One of n: value is the index of the chosen item; moving chooses.
class RadioButtons : public Cluster {
 public:
  using Cluster::Cluster;

 protected:
  bool marked(int item) const override { return item == value_; }
  void press(int item) override;
  void movedTo(int item) override;
  void valueSet() override { sel_ = std::min<int>(value_, std::max(0, itemCount() - 1)); }
  std::u32string_view icon() const override { return U" ( ) "; }
  char32_t markChar() const override { return U'\u2022'; }
};

// Independent flags: bit i of value is item i.
class CheckBoxes : public Cluster {
 public:
  using Cluster::Cluster;

 protected:
  bool marked(int item) const override { return (value_ >> item) & 1U; }
  void press(int item) override;
  std::u32string_view icon() const override { return U" [ ] "; }
  char32_t markChar() const override { return U'X'; }
};

// A single-line text field with a capacity in characters. Keys: characters
// insert (or overwrite, toggled by Ins) and replace a selection; Left/Right,
// Home/End move; Shift with them selects; Backspace deletes before the
// cursor (or the selection), Delete at it. The whole text is selected when
// the line receives the focus. Arrows at the edges show hidden text.
//
// handleEvent() is virtual: a subclass (the numeric field) lets the line
// handle a key and then inspects text() and, if it dislikes the result,
// hands the line another key (a Backspace) at once.
class InputLine : public View {
 public:
  InputLine(const Rect& bounds, int capacity);
  void draw() override;
  void handleEvent(Event& event) override;
  void focusChanged(bool gained) override;

  std::string text() const;  // UTF-8
  const std::u32string& chars() const { return data_; }
  void setText(std::string_view utf8);  // cut to the capacity; cursor to the end, nothing selected
  int capacity() const { return capacity_; }

  int cursorPos() const { return curPos_; }
  void setCursorPos(int pos);
  int selStart() const { return selStart_; }
  int selEnd() const { return selEnd_; }
  void selectAll(bool enable);
  bool hasSelection() const { return selStart_ < selEnd_; }

  // Insert/overwrite mode is the program's, shared by every input line as on
  // a keyboard; a line outside a program keeps its own.
  bool overwriteMode() const;
  void setOverwriteMode(bool on);

 protected:
  void deleteSelection();
  void adjustFirstPos();

  std::u32string data_;
  int capacity_;
  bool ownOverwrite_ = false;
  int curPos_ = 0;
  int firstPos_ = 0;  // first character shown
  int selStart_ = 0;
  int selEnd_ = 0;
  int anchor_ = 0;  // where a Shift selection started
};

}  // namespace iir::tui
