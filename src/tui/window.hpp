// Windows and dialogs: groups with a frame (title, close mark) that run
// modally on the desktop.
#pragma once

#include <string>
#include <string_view>

#include "tui/view.hpp"

namespace iir::tui {

enum class FrameStyle { Single, Double };

// The border of a window: its title centred in the top row, the close mark
// "[■]" at its left (a click on it sends cmClose), single or double lines.
class Frame : public View {
 public:
  explicit Frame(const Rect& bounds);
  void draw() override;
  void handleEvent(Event& event) override;
};

// A framed group. In a modal loop cmOK, cmCancel, cmYes and cmNo end it and
// cmClose (the close mark) ends it with cmCancel; Enter presses the default
// button, Tab/Shift-Tab move the focus between its controls. Default look:
// single-line frame, blue; setPalette(&Palette::grayDialog()) for grey.
class Window : public Group {
 public:
  Window(const Rect& bounds, std::string_view utf8Title);

  const std::u32string& title() const { return title_; }
  void setTitle(std::string_view utf8);
  FrameStyle frameStyle() const { return frameStyle_; }
  void setFrameStyle(FrameStyle s) { frameStyle_ = s; }
  Frame* frame() const { return frame_; }

  void draw() override;  // fills the interior
  void handleEvent(Event& event) override;

 private:
  std::u32string title_;
  FrameStyle frameStyle_ = FrameStyle::Single;
  Frame* frame_;
};

// A window with the light-grey dialog look and a double-line frame; Esc
// also cancels it (cmCancel) without the help of the status line.
class Dialog : public Window {
 public:
  Dialog(const Rect& bounds, std::string_view utf8Title);
  void handleEvent(Event& event) override;
};

}  // namespace iir::tui
