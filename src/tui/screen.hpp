// The screen: a grid of character cells with 16-colour attributes, and the
// terminal (or a test double) that shows it and delivers input.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/events.hpp"
#include "tui/geometry.hpp"

namespace iir::tui {

// The sixteen colours in the PC text-mode order.
enum Color : std::uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White
};

// Attribute byte: foreground in the low nibble, background in the high one.
using Attr = std::uint8_t;
constexpr Attr makeAttr(Color fg, Color bg) { return static_cast<Attr>((bg << 4) | fg); }
constexpr Color foreground(Attr a) { return static_cast<Color>(a & 0x0F); }
constexpr Color background(Attr a) { return static_cast<Color>(a >> 4); }

struct Cell {
  char32_t ch = U' ';
  Attr attr = makeAttr(LightGray, Black);
  friend bool operator==(const Cell&, const Cell&) = default;
};

class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(int width, int height, Cell fill = {});

  int width() const { return width_; }
  int height() const { return height_; }
  Rect extent() const { return {0, 0, width_, height_}; }
  void resize(int width, int height, Cell fill = {});

  // Out-of-range access reads a blank and writes nothing.
  Cell at(int x, int y) const;
  void set(int x, int y, Cell c);
  void fill(const Rect& r, Cell c);

  // The characters of a row (or part of it) as UTF-8.
  std::string rowText(int y, int from = 0, int count = -1) const;
  std::u32string rowChars(int y) const;
  std::vector<Cell> row(int y) const;
  void setRow(int y, const std::vector<Cell>& cells);

 private:
  int width_ = 0, height_ = 0;
  std::vector<Cell> cells_;
};

// The terminal side of a program; the Program owns it.
class Screen {
 public:
  virtual ~Screen() = default;

  // Current size in cells.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Shows `cells` (of the screen's size): only cells that differ from what
  // the terminal shows are sent. The cursor is shown at `cursor` when
  // `cursorVisible`, hidden otherwise.
  virtual void flush(const CellBuffer& cells, Point cursor, bool cursorVisible) = 0;

  // Next input event. timeoutMs < 0 waits indefinitely. Returns false on
  // time-out. A change of terminal size comes as evResize.
  virtual bool readEvent(Event& event, int timeoutMs) = 0;
  // Discards every input already waiting (type-ahead).
  virtual void discardInput() = 0;

  // Leaves the text screen for a page the caller draws straight onto the
  // terminal (graphics): afterwards the terminal is blank, the cursor hidden
  // and input unechoed; readEvent still delivers keys. resume() brings the
  // text screen back exactly as it was (the next flush repaints every cell).
  virtual void suspend() = 0;
  virtual void resume() = 0;
  virtual bool suspended() const = 0;
  // Bytes for the terminal while suspended (escape sequences, sixel data).
  virtual void writeRaw(std::string_view bytes) = 0;

  // How the terminal shows the sixteen colours, so that a page drawn on it
  // can match the text screen: whether it takes 24-bit colour, and the
  // 256-colour palette entry of each colour (an entry set to the VGA value,
  // or the nearest fixed one; nothing where the colours are the terminal's
  // own ANSI ones). A screen that is no terminal has neither.
  virtual bool directColour() const { return false; }
  virtual std::optional<std::array<int, 16>> paletteEntries() const { return std::nullopt; }

  // Puts the terminal back as the program found it (idempotent). Called on
  // every exit path.
  virtual void restore() = 0;
};

// A screen in memory for tests: feed it input, read back what was flushed.
// When the script of input runs out and a read would wait indefinitely, it
// throws ScriptExhausted, so a test can never hang on a modal loop.
class MemoryScreen : public Screen {
 public:
  struct ScriptExhausted {};

  explicit MemoryScreen(int width = 80, int height = 25);

  // Input script, consumed in order.
  void feed(const Event& e) { script_.push_back({e, {}}); }
  void feedKey(KeyCode k) { feed(Event::keyDown(k)); }
  void feedKeys(std::initializer_list<KeyCode> keys);
  void feedText(std::u32string_view text);  // one key press per character
  void feedCommand(Command c) { feed(Event::commandEvent(c)); }
  void feedClick(Point at);  // mouse down and up
  // Runs `probe` when the program reads this point of the script (the screen
  // has just been flushed), so a test can look inside a modal loop.
  void feedProbe(std::function<void()> probe) { script_.push_back({{}, std::move(probe)}); }
  void feedResize(int width, int height);
  bool scriptDone() const { return script_.empty(); }

  // What was last flushed.
  const CellBuffer& cells() const { return shown_; }
  std::string rowText(int y) const { return shown_.rowText(y); }
  Cell cell(int x, int y) const { return shown_.at(x, y); }
  Point cursor() const { return cursor_; }
  bool cursorVisible() const { return cursorVisible_; }
  int flushCount() const { return flushes_; }
  const std::string& rawOutput() const { return raw_; }

  int width() const override { return width_; }
  int height() const override { return height_; }
  void flush(const CellBuffer& cells, Point cursor, bool cursorVisible) override;
  bool readEvent(Event& event, int timeoutMs) override;
  void discardInput() override;
  void suspend() override { suspended_ = true; }
  void resume() override { suspended_ = false; }
  bool suspended() const override { return suspended_; }
  void writeRaw(std::string_view bytes) override { raw_.append(bytes); }
  void restore() override { restored_ = true; }
  bool restored() const { return restored_; }

  // Keys the test marks as typed ahead: discardInput() drops exactly these,
  // as a terminal drops bytes already waiting.
  void feedTypeAhead(KeyCode k) { typeAhead_.push_back(Event::keyDown(k)); }

 private:
  struct Step {
    Event event;
    std::function<void()> probe;
  };
  int width_, height_;
  std::deque<Step> script_;
  std::deque<Event> typeAhead_;
  CellBuffer shown_;
  Point cursor_{};
  bool cursorVisible_ = false;
  bool suspended_ = false;
  bool restored_ = false;
  int flushes_ = 0;
  std::string raw_;
};

}  // namespace iir::tui
