// Runs a program in a real pseudo-terminal and reads its screen through
// libvterm, as a person at a terminal would see it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace iir::test {

struct PtyScreenAccess;

// xterm's default colours, by ANSI number, as 0xRRGGBB: what the terminal
// answers colour queries with, and what a test of its own colours uses.
inline constexpr std::uint32_t kXtermColours[16] = {
    0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
    0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

// Keys as the terminal would send them; libvterm encodes them according to
// the modes the program has set (application cursor keys and so on).
enum class Key {
  Enter, Tab, ShiftTab, Backspace, Escape, Up, Down, Left, Right, Home, End, Insert, Delete,
  PageUp, PageDown, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10
};

struct ScreenCell {
  char32_t ch = U' ';
  int fg = -1;  // palette index 0..255, -1 for the terminal's default
  int bg = -1;
  std::uint32_t fgRgb = 0;  // 0xRRGGBB of a direct colour (fg == -2)
  std::uint32_t bgRgb = 0;  // likewise (bg == -2)
  bool bold = false;
  bool reverse = false;
};

class PtyScreen {
 public:
  // Starts argv[0] with the given arguments in a pty of rows × cols.
  // TERM is xterm-256color; extraEnv entries ("NAME=value") are added.
  PtyScreen(std::vector<std::string> argv, int rows = 25, int cols = 80,
            std::vector<std::string> extraEnv = {}, std::string workingDir = {});
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  void press(Key key);
  void pressAlt(char letter);  // Alt+letter (ESC prefix)
  void type(std::string_view utf8);  // plain characters
  void sendRaw(std::string_view bytes);

  // Reads whatever the program wrote within `ms` and feeds it to the terminal.
  void pump(int ms = 50);
  // Pumps until `text` (UTF-8) appears anywhere on the screen (or in `row`).
  bool waitFor(std::string_view text, int timeoutMs = 5000);
  bool waitForRow(int row, std::string_view text, int timeoutMs = 5000);
  bool waitGone(std::string_view text, int timeoutMs = 5000);
  // Pumps until nothing arrives for quietMs (or timeoutMs passes).
  void settle(int quietMs = 150, int timeoutMs = 5000);

  std::string row(int r) const;  // the row's text in UTF-8, trailing blanks kept
  std::u32string row32(int r) const;
  std::string text() const;  // all rows joined by '\n'
  ScreenCell cell(int r, int c) const;
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  const std::string& output() const { return output_; }  // every byte received

  // Answer the program's OSC 4 colour queries as xterm does (the terminal
  // under test is silent about them by default, as many are).
  void answerColourQueries(bool on = true) { answerColours_ = on; }

  void resize(int rows, int cols);
  void signal(int sig);
  // Waits for the program to end; returns its exit code, 128+signal when it
  // was killed, or -1 on time-out.
  int waitExit(int timeoutMs = 5000);
  bool running();
  int pid() const { return pid_; }

 private:
  friend struct PtyScreenAccess;
  static void outputCallback(const char* s, size_t len, void* user);
  void readAvailable(int timeoutMs);
  void replyToColourQueries(std::string_view chunk);

  int rows_, cols_;
  int master_ = -1;
  int pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  bool answerColours_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
};

// The absolute path of the built program under test.
std::string binaryPath();

}  // namespace iir::test
