#include "tui/terminal_screen.hpp"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

// curses defines some of its functions as macros with common names.
#undef timeout
#undef clear
#undef erase
#undef move

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "core/terminal_reply.hpp"
#include "tui/input_decoder.hpp"
#include "tui/palette.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::tui {

namespace {

// State the signal handlers need, so it cannot belong to the screen object:
// plain data, so the handlers stay async-signal-safe.
struct termios gSavedTermios;
volatile sig_atomic_t gTerminalActive = 0;
volatile sig_atomic_t gPaletteChanged = 0;
// The palette was given by our own escapes, which curses knows nothing of,
// so a stop (Ctrl-Z) has to put the terminal's colours back itself.
volatile sig_atomic_t gOwnPalette = 0;
struct sigaction gPreviousStop {};
int gWakePipe[2] = {-1, -1};

// Mouse off, colours reset, cursor on, normal screen.
constexpr char kRestoreSequence[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";
// The terminal's own palette back (xterm's reset of every redefined colour).
constexpr char kResetPalette[] = "\x1b]104\x07";

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void onFatalSignal(int sig) {
  if (gTerminalActive) {
    gTerminalActive = 0;
    writeAll(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
    if (gPaletteChanged) writeAll(STDOUT_FILENO, kResetPalette, sizeof kResetPalette - 1);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Wakes the input wait: 'w' for a new window size, 'c' for a continue after
// a stop (Ctrl-Z), during which the terminal got its own palette back.
void wake(char why) {
  const int saved = errno;
  if (gWakePipe[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(gWakePipe[1], &why, 1);
  }
  errno = saved;
}
void onWindowChange(int) { wake('w'); }
void onContinue(int) { wake('c'); }

// Ctrl-Z: the terminal's own colours back, then the stop as it would have
// happened without us (curses' handler where it set one).
void onStop(int sig) {
  if (gTerminalActive && gOwnPalette) {
    writeAll(STDOUT_FILENO, kResetPalette, sizeof kResetPalette - 1);
  }
  if (gPreviousStop.sa_handler == SIG_IGN) return;
  if (gPreviousStop.sa_handler != SIG_DFL) {
    gPreviousStop.sa_handler(sig);
    return;
  }
  struct sigaction dfl {};
  struct sigaction mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &mine, nullptr);
}

// Adapter colour index ↔ ANSI colour number: the adapters count blue, green,
// red in the bits 0, 1, 2, ANSI red, green, blue; the bright half is 8..15 in
// both. The table is its own inverse.
constexpr int kAnsiOrder[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// OSC 4 for one palette entry.
std::string paletteEntry(int entry, Rgb c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%02X/%02X/%02X\x1b\\", entry, c.r, c.g, c.b);
  return buf;
}

// Whether the terminal's description says it takes 24-bit colour.
bool describesDirectColour() {
  // RGB is a flag in some descriptions and a number (bits per colour) in
  // others; Tc is tmux's flag for the same.
  for (const char* name : {"RGB", "Tc"}) {
    if (::tigetflag(const_cast<char*>(name)) > 0) return true;
    if (::tigetnum(const_cast<char*>(name)) > 0) return true;
  }
  return false;
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};

// Our colours are in PC order; curses numbers them red-first.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How the sixteen colours reach the terminal, best first: as their exact
// values in 24-bit colour; as palette entries 16..31 redefined to the exact
// values; as the nearest of 256 fixed colours; as the terminal's own 16 (or 8
// plus bold) ANSI colours, whatever shades it gives them; no colour at all.
enum class ColourMode { Direct, Redefined, Nearest256, Ansi16, Ansi8, Mono };
constexpr int kFirstRedefinedColour = 16;

// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the Esc key.
constexpr int kEscapeTimeoutMs = 40;

class TerminalScreen : public Screen {
 public:
  bool open() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
    ::tcgetattr(STDIN_FILENO, &gSavedTermios);
    screen_ = ::newterm(nullptr, stdout, stdin);
    if (!screen_) return false;
    ::set_term(screen_);
    gTerminalActive = 1;
    ::cbreak();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, FALSE);
    ::leaveok(stdscr, FALSE);
    if (::has_colors()) {
      ::start_color();
      chooseColourMode();
      notePaletteEntries();
    }
    if (colourMode_ == ColourMode::Ansi8 || colourMode_ == ColourMode::Ansi16) askForPalette();
    if (::pipe(gWakePipe) == 0) {
      ::fcntl(gWakePipe[0], F_SETFL, O_NONBLOCK);
      ::fcntl(gWakePipe[1], F_SETFL, O_NONBLOCK);
    }
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = onWindowChange;
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = onContinue;
    ::sigaction(SIGCONT, &sa, nullptr);
    if (ownPalette_) {
      sa.sa_handler = onStop;
      ::sigaction(SIGTSTP, &sa, &gPreviousStop);
    }
    // xterm-style mouse reports where the terminal describes a mouse.
    const char* kmous = ::tigetstr(const_cast<char*>("kmous"));
    if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1)) {
      mouse_ = true;
      writeRaw("\x1b[?1000h\x1b[?1006h");
    }
    readSize();
    return true;
  }

  ~TerminalScreen() override { restore(); }

  int width() const override { return width_; }
  int height() const override { return height_; }

  void flush(const CellBuffer& cells, Point cursor, bool cursorVisible) override {
    if (!gTerminalActive || suspended_) return;
    const bool full = shown_.width() != cells.width() || shown_.height() != cells.height();
    if (full) {
      shown_ = CellBuffer(cells.width(), cells.height(), {U'\0', 0});
      ::clearok(curscr, TRUE);
      drawMargin();
    }
    for (int y = 0; y < cells.height() && y + origin_.y < LINES; ++y) {
      for (int x = 0; x < cells.width() && x + origin_.x < COLS; ++x) {
        const Cell c = cells.at(x, y);
        if (c == shown_.at(x, y)) continue;
        put(x + origin_.x, y + origin_.y, c);
        shown_.set(x, y, c);
      }
    }
    ::curs_set(cursorVisible ? 1 : 0);
    if (cursorVisible) ::wmove(stdscr, cursor.y + origin_.y, cursor.x + origin_.x);
    ::wnoutrefresh(stdscr);
    ::doupdate();
  }

  bool readEvent(Event& event, int timeoutMs) override {
    for (;;) {
      if (!queue_.empty()) {
        event = queue_.front();
        queue_.pop_front();
        return true;
      }
      const int wait = decoder_.pending() ? kEscapeTimeoutMs : timeoutMs;
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
      const int n = ::poll(fds, gWakePipe[0] >= 0 ? 2 : 1, wait);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) {
        if (decoder_.pending()) {
          std::vector<Event> out;
          decoder_.timeout(out);
          queue_.insert(queue_.end(), out.begin(), out.end());
          continue;
        }
        return false;
      }
      if (fds[1].revents & POLLIN) {
        char drain[64];
        bool continued = false;
        for (ssize_t got; (got = ::read(gWakePipe[0], drain, sizeof drain)) > 0;)
          continued =
              continued || std::memchr(drain, 'c', static_cast<std::size_t>(got)) != nullptr;
        if (continued && colourMode_ == ColourMode::Redefined) setVgaPalette();
        if (continued && ownPalette_) setAnsiPalette();
        readSize();
        shown_ = CellBuffer();  // everything is sent again
        Event e;
        e.what = evResize;
        e.where = {width_, height_};
        queue_.push_back(e);
        continue;
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char bytes[256];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
          // The terminal has gone: that is a hang-up.
          std::raise(SIGHUP);
          return false;
        }
        std::vector<Event> out;
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)), out);
        for (Event& e : out) {
          if ((e.what & evMouse) != 0) {
            // Terminal cells to cells of the centred screen; the margin
            // around it takes no clicks.
            e.where.x -= origin_.x;
            e.where.y -= origin_.y;
            if (e.where.x < 0 || e.where.y < 0 || e.where.x >= width_ || e.where.y >= height_)
              continue;
          }
          queue_.push_back(e);
        }
      }
    }
  }

  void discardInput() override {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    char bytes[256];
    while (::poll(&fd, 1, 0) > 0 && ::read(STDIN_FILENO, bytes, sizeof bytes) > 0) {
    }
    decoder_.reset();
    queue_.clear();
  }

  void suspend() override {
    if (suspended_ || !gTerminalActive) return;
    suspended_ = true;
    // The curses screen stays set up; the page is drawn over it and
    // resume() sends every cell again.
    writeRaw("\x1b[0m\x1b[2J\x1b[H\x1b[?25l");
  }

  void resume() override {
    if (!suspended_) return;
    suspended_ = false;
    readSize();
    shown_ = CellBuffer();
    ::clearok(curscr, TRUE);
  }

  bool suspended() const override { return suspended_; }

  bool directColour() const override { return gTerminalActive && describesDirectColour(); }
  std::optional<std::array<int, 16>> paletteEntries() const override { return paletteEntries_; }

  void writeRaw(std::string_view bytes) override {
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, bytes.data(), bytes.size());
  }

  void restore() override {
    if (!gTerminalActive) return;
    if (mouse_) writeRaw("\x1b[?1006l\x1b[?1000l");
    ::curs_set(1);
    ::endwin();
    paletteEntries_.reset();
    if (ownPalette_) {
      ownPalette_ = false;
      gOwnPalette = 0;
      ::sigaction(SIGTSTP, &gPreviousStop, nullptr);
    }
    if (gPaletteChanged) {
      gPaletteChanged = 0;
      writeAll(STDOUT_FILENO, kResetPalette, sizeof kResetPalette - 1);
    }
    gTerminalActive = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
    if (screen_) {
      ::delscreen(screen_);
      screen_ = nullptr;
    }
  }

 private:
  // A terminal larger than the layout shows it centred, and the screen is
  // then exactly the layout's size; a smaller one is the screen, whole, for
  // the message that asks for more room.
  void readSize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      ::resizeterm(ws.ws_row, ws.ws_col);
    }
    if (COLS >= kLayoutWidth && LINES >= kLayoutHeight) {
      width_ = kLayoutWidth;
      height_ = kLayoutHeight;
      origin_ = {(COLS - kLayoutWidth) / 2, (LINES - kLayoutHeight) / 2};
    } else {
      width_ = COLS;
      height_ = LINES;
      origin_ = {0, 0};
    }
  }

  // The desktop pattern on every terminal cell outside the centred screen.
  void drawMargin() {
    const Cell pattern{kLightShade, colors::kDesktop};
    for (int y = 0; y < LINES; ++y) {
      for (int x = 0; x < COLS; ++x) {
        const bool inside =
            x >= origin_.x && x < origin_.x + width_ && y >= origin_.y && y < origin_.y + height_;
        if (!inside) put(x, y, pattern);
      }
    }
  }

  void chooseColourMode() {
    if (describesDirectColour() && COLORS >= 0x1000000) {
      colourMode_ = ColourMode::Direct;
    } else if (COLORS >= kFirstRedefinedColour + 16 && COLORS >= 256 && ::can_change_color()) {
      colourMode_ = ColourMode::Redefined;
      setVgaPalette();
    } else if (COLORS >= 256) {
      colourMode_ = ColourMode::Nearest256;
    } else {
      colourMode_ = COLORS >= 16 ? ColourMode::Ansi16 : ColourMode::Ansi8;
    }
  }

  // Palette entries 16..31 to the sixteen VGA colours.
  void setVgaPalette() {
    for (int i = 0; i < 16; ++i) {
      const Rgb c = kVgaRgb[i];
      ::init_extended_color(kFirstRedefinedColour + i, cursesLevel(c.r), cursesLevel(c.g),
                            cursesLevel(c.b));
    }
    gPaletteChanged = 1;
  }

  // A terminal of eight or sixteen colours that answers a colour query can
  // also be given colours: its sixteen become the VGA's. One that does not
  // shows its own, and each text then gets a foreground it stays readable in.
  // The Linux console is not asked: its colours are the VGA's already, and
  // it would print the question it does not know.
  void askForPalette() {
    const char* term = std::getenv("TERM");
    const std::array<Rgb, 16> shown = assumedTerminalColours(term != nullptr ? term : "");
    if (shown != kVgaRgb) {
      const std::optional<std::string> reply =
          terminalReply(STDIN_FILENO, STDOUT_FILENO, "\x1b]4;1;?\x07");
      if (reply && reply->find("\x1b]4;1;") != std::string::npos) {
        ownPalette_ = true;
        setAnsiPalette();
        return;
      }
    }
    // The choice depends on the attribute alone: made once for each of the
    // 256, not for every cell drawn.
    std::array<Color, 256> readable{};
    for (int a = 0; a < 256; ++a) {
      const Attr attr = static_cast<Attr>(a);
      readable[static_cast<std::size_t>(a)] = readableForeground(
          foreground(attr), background(attr), shown, colourMode_ == ColourMode::Ansi8);
    }
    shownForeground_ = readable;
  }

  // ANSI colours 0..15 to the sixteen VGA colours.
  void setAnsiPalette() {
    std::string out;
    for (int ansi = 0; ansi < 16; ++ansi) out += paletteEntry(ansi, kVgaRgb[kAnsiOrder[ansi]]);
    writeRaw(out);
    gPaletteChanged = 1;
    gOwnPalette = 1;
  }

  // The curses colour number of one of the sixteen colours.
  int colourNumber(Color c) const {
    switch (colourMode_) {
      case ColourMode::Direct: {
        const Rgb rgb = kVgaRgb[c & 15];
        return (rgb.r << 16) | (rgb.g << 8) | rgb.b;
      }
      case ColourMode::Redefined:
        return kFirstRedefinedColour + (c & 15);
      case ColourMode::Nearest256:
        return nearestXterm256(c);
      case ColourMode::Ansi16:
        return kCursesColor[c & 7] + ((c & 8) != 0 ? 8 : 0);
      case ColourMode::Ansi8:
      case ColourMode::Mono:
        break;
    }
    return kCursesColor[c & 7];
  }

  void notePaletteEntries() {
    if (colourMode_ != ColourMode::Redefined && colourMode_ != ColourMode::Nearest256) {
      paletteEntries_.reset();
      return;
    }
    std::array<int, 16> entries{};
    for (int i = 0; i < 16; ++i)
      entries[static_cast<std::size_t>(i)] = colourNumber(static_cast<Color>(i));
    paletteEntries_ = entries;
  }

  int pairFor(Attr a, attr_t& extra) {
    extra = A_NORMAL;
    if (colourMode_ == ColourMode::Mono) {
      if (background(a) != Black) extra |= A_REVERSE;
      return 0;
    }
    const Color fg = shownForeground_ ? (*shownForeground_)[a] : foreground(a);
    if (colourMode_ == ColourMode::Ansi8 && (fg & 8) != 0) extra |= A_BOLD;
    const int key = (background(a) << 4) | fg;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    if (nextPair_ >= COLOR_PAIRS || nextPair_ > 0x7FFF) return 0;
    const int pair = nextPair_++;
    ::init_extended_pair(pair, colourNumber(fg), colourNumber(background(a)));
    pairs_[key] = pair;
    return pair;
  }

  void put(int x, int y, Cell c) {
    attr_t extra;
    int pair = pairFor(c.attr, extra);
    wchar_t wch[2] = {static_cast<wchar_t>(c.ch == 0 ? U' ' : c.ch), L'\0'};
    cchar_t cc;
    setcchar(&cc, wch, extra, 0, &pair);
    mvwadd_wch(stdscr, y, x, &cc);
  }

  SCREEN* screen_ = nullptr;
  ColourMode colourMode_ = ColourMode::Mono;
  bool ownPalette_ = false;  // the ANSI colours set to the VGA's by our escapes
  // The foreground each attribute is shown with where the terminal's ANSI
  // colours could not be set (readable in the terminal's own colours).
  std::optional<std::array<Color, 256>> shownForeground_;
  // The palette entries of the sixteen colours, when they are not the ANSI ones.
  std::optional<std::array<int, 16>> paletteEntries_;
  bool mouse_ = false;
  bool suspended_ = false;
  int width_ = 80, height_ = 25;
  Point origin_{};  // terminal cell of the screen's top-left corner
  CellBuffer shown_;
  InputDecoder decoder_;
  std::deque<Event> queue_;
  std::map<int, int> pairs_;
  int nextPair_ = 1;
};

}  // namespace

std::unique_ptr<Screen> openTerminalScreen() {
  // Wide-character output needs a UTF-8 character type.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr ||
      (std::strstr(ctype, "UTF-8") == nullptr && std::strstr(ctype, "utf8") == nullptr))
    std::setlocale(LC_CTYPE, "C.UTF-8");
  auto screen = std::make_unique<TerminalScreen>();
  if (!screen->open()) return nullptr;
  return screen;
}

}  // namespace iir::tui
