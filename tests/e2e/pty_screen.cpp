/*
 * Runs a child program behind a pseudo-terminal and mirrors everything it writes into a libvterm
 * screen, which tests then read as rows, whole text or single cells. The constructor forks the
 * child with forkpty and sets up libvterm. Every wait and pump goes through readAvailable, which
 * appends the raw bytes to output_, optionally answers OSC 4 colour queries, and feeds the bytes
 * to libvterm. Input goes the other way: libvterm encodes keys, and outputCallback writes them to
 * the master side, which also carries raw text and colour replies. The child's exit status is
 * collected once by running() into exited_ and status_, and waitExit, signal and the destructor
 * all read that state.
 */
#include "pty_screen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/utf8.hpp"

namespace iir::test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero so the wait loops can test for == 0 and hand the value straight to poll, where a
// negative timeout would mean waiting forever.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Follows ScreenCell's convention: -1 for that side's default, the palette index when indexed, and
// -2 for direct RGB, whose value cell() reads separately; fg and bg have different default tests,
// hence isFg.
int colourIndex(const VTermColor& c, bool isFg) {
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct RGB colour
}

}  // namespace

// libvterm calls this with what the terminal answers or encodes (keys, replies
// to device queries): it goes to the program as its input.
void PtyScreen::outputCallback(const char* s, size_t len, void* user) {
  auto* self = static_cast<PtyScreen*>(user);
  // The master is non-blocking, so a write may take only part of the buffer; the loop resends the
  // rest, retries at once on EINTR or EAGAIN, and drops the remainder on any other error.
  while (len > 0) {
    ssize_t n = ::write(self->master_, s, len);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    s += n;
    len -= static_cast<size_t>(n);
  }
}

// The terminal properties a test asks about: cursor visibility and whether
// the program is on the alternate screen.
struct PtyScreenAccess {
  // Only these two properties are stored; every property, kept or not, returns 1.
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<PtyScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean;
    return 1;
  }
};

namespace {
// Built once, with every screen callback except settermprop left zeroed.
const VTermScreenCallbacks kCallbacks = [] {
  VTermScreenCallbacks cb{};
  cb.settermprop = PtyScreenAccess::settermprop;
  return cb;
}();
}  // namespace

PtyScreen::PtyScreen(std::vector<std::string> argv, int rows, int cols,
                     std::vector<std::string> extraEnv, std::string workingDir)
    : rows_(rows), cols_(cols) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // forkpty gives the child a pty already sized rows × cols, so the program sees the right size at
  // start-up.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  // In the child, extraEnv is applied after the fixed settings and so can override them, as
  // TERM=xterm does in the eight-colour test; exit codes 126 (chdir failed) and 127 (execv
  // returned) reach the test through waitExit.
  if (pid_ == 0) {
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("KITTY_WINDOW_ID");
    unsetenv("TMUX");
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (auto& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // Non-blocking, so readAvailable's drain loop stops when no bytes are left instead of hanging in
  // read.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(rows, cols);
  // UTF-8 mode is needed so that Cyrillic text decodes into single cells that waitFor can match.
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyScreen::outputCallback, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

PtyScreen::~PtyScreen() {
  // A child not yet reaped is killed and waited for, so that it does not outlive the test.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

// Only the first read waits, for up to timeoutMs; after that the loop drains until read returns 0
// or -1. Colour replies are sent before the chunk reaches libvterm, so they come before libvterm's
// own answers to queries later in the same chunk.
void PtyScreen::readAvailable(int timeoutMs) {
  struct pollfd p {master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    if (answerColours_) replyToColourQueries(std::string_view(buf, static_cast<size_t>(n)));
    vterm_input_write(vt_, buf, static_cast<size_t>(n));
  }
  vterm_screen_flush_damage(screen_);
}

// Each OSC 4 query (ESC ] 4 ; n ; ? BEL) answered with xterm's default
// colour n, before libvterm answers whatever follows it in the same chunk.
void PtyScreen::replyToColourQueries(std::string_view chunk) {
  // Parses the decimal entry after each "ESC ] 4 ;" and skips it unless ";?" follows and the entry
  // is at most 15. Example: "ESC ] 4 ; 1 ; ? BEL" gives entry 1, 0xcd0000, and the reply
  // "rgb:cdcd/0000/0000".
  for (auto at = chunk.find("\x1b]4;"); at != std::string_view::npos;
       at = chunk.find("\x1b]4;", at + 1)) {
    std::size_t i = at + 4;
    int entry = 0;
    while (i < chunk.size() && chunk[i] >= '0' && chunk[i] <= '9')
      entry = entry * 10 + (chunk[i++] - '0');
    if (chunk.substr(i, 2) != ";?" || entry > 15) continue;
    // Each component in four hex digits, its byte twice, as xterm answers.
    const unsigned r = kXtermColours[entry] >> 16;
    const unsigned g = (kXtermColours[entry] >> 8) & 0xFF;
    const unsigned b = kXtermColours[entry] & 0xFF;
    char reply[48];
    const int n = std::snprintf(reply, sizeof reply,
                                "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\x07", entry, r, r, g,
                                g, b, b);
    outputCallback(reply, static_cast<std::size_t>(n), this);
  }
}

// Always spends the whole ms, reading in slices of at most 20 ms; because of the do-while, pump(0)
// still polls once without waiting.
void PtyScreen::pump(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  do {
    readAvailable(std::min(msLeft(deadline), 20));
  } while (msLeft(deadline) > 0);
}

// Quiet is measured by output_ growing, not by screen changes. With the defaults it returns once
// 150 ms pass with no byte, reading in 20 ms polls, and returns silently at timeoutMs.
void PtyScreen::settle(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t seen = output_.size();
  auto quietSince = Clock::now();
  while (msLeft(deadline) > 0) {
    readAvailable(20);
    if (output_.size() != seen) {
      seen = output_.size();
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
      return;
    }
  }
}

// The screen is checked before any read, so text already shown returns true at once; one last read
// happens before the deadline check fails.
bool PtyScreen::waitFor(std::string_view text, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (this->text().find(text) != std::string::npos) return true;
    if (msLeft(deadline) == 0) return false;
    readAvailable(std::min(msLeft(deadline), 20));
  }
}

bool PtyScreen::waitForRow(int r, std::string_view text, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (row(r).find(text) != std::string::npos) return true;
    if (msLeft(deadline) == 0) return false;
    readAvailable(std::min(msLeft(deadline), 20));
  }
}

// The mirror of waitFor: true as soon as the text is absent, including when it was never there.
bool PtyScreen::waitGone(std::string_view text, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (this->text().find(text) == std::string::npos) return true;
    if (msLeft(deadline) == 0) return false;
    readAvailable(std::min(msLeft(deadline), 20));
  }
}

// One character per column, cols_ long, so column c of the result is cell (r, c).
std::u32string PtyScreen::row32(int r) const {
  std::u32string out;
  for (int c = 0; c < cols_; ++c) out += cell(r, c).ch;
  return out;
}

std::string PtyScreen::row(int r) const {
  std::string out;
  for (char32_t ch : row32(r)) appendUtf8(out, ch);
  return out;
}

std::string PtyScreen::text() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    if (r) out += '\n';
    out += row(r);
  }
  return out;
}

// A position libvterm rejects yields a default ScreenCell; an empty cell reads as a space, which
// keeps trailing blanks in row().
ScreenCell PtyScreen::cell(int r, int c) const {
  VTermScreenCell vc{};
  ScreenCell out;
  if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &vc)) return out;
  out.ch = vc.chars[0] ? static_cast<char32_t>(vc.chars[0]) : U' ';
  out.fg = colourIndex(vc.fg, true);
  out.bg = colourIndex(vc.bg, false);
  auto rgb = [](const VTermColor& c) {
    return VTERM_COLOR_IS_RGB(&c) ? (std::uint32_t{c.rgb.red} << 16) |
                                        (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue
                                  : 0u;
  };
  out.fgRgb = rgb(vc.fg);
  out.bgRgb = rgb(vc.bg);
  out.bold = vc.attrs.bold;
  out.reverse = vc.attrs.reverse;
  return out;
}

// Anything not listed falls to the default branch and becomes a function key by its offset from
// Key::F1, e.g. F4 → 1 + 3 = function key 4; this relies on F1..F10 being the last keys in the
// enum.
void PtyScreen::press(Key key) {
  VTermKey k = VTERM_KEY_NONE;
  VTermModifier mod = VTERM_MOD_NONE;
  switch (key) {
    case Key::Enter: k = VTERM_KEY_ENTER; break;
    case Key::Tab: k = VTERM_KEY_TAB; break;
    case Key::ShiftTab: k = VTERM_KEY_TAB; mod = VTERM_MOD_SHIFT; break;
    case Key::Backspace: k = VTERM_KEY_BACKSPACE; break;
    case Key::Escape: k = VTERM_KEY_ESCAPE; break;
    case Key::Up: k = VTERM_KEY_UP; break;
    case Key::Down: k = VTERM_KEY_DOWN; break;
    case Key::Left: k = VTERM_KEY_LEFT; break;
    case Key::Right: k = VTERM_KEY_RIGHT; break;
    case Key::Home: k = VTERM_KEY_HOME; break;
    case Key::End: k = VTERM_KEY_END; break;
    case Key::Insert: k = VTERM_KEY_INS; break;
    case Key::Delete: k = VTERM_KEY_DEL; break;
    case Key::PageUp: k = VTERM_KEY_PAGEUP; break;
    case Key::PageDown: k = VTERM_KEY_PAGEDOWN; break;
    default:
      k = static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + static_cast<int>(key) -
                                                   static_cast<int>(Key::F1)));
  }
  vterm_keyboard_key(vt_, k, mod);
  // A lone Esc must not merge with the next key into an escape sequence.
  if (key == Key::Escape) pump(60);
}

// Unlike press(Key::Escape), no pause follows, so the encoded sequence leaves as one unit.
void PtyScreen::pressAlt(char letter) {
  vterm_keyboard_unichar(vt_, static_cast<uint32_t>(letter), VTERM_MOD_ALT);
}

void PtyScreen::type(std::string_view utf8) { sendRaw(utf8); }

// Bypasses libvterm's key encoding; the bytes reach the program exactly as given.
void PtyScreen::sendRaw(std::string_view bytes) { outputCallback(bytes.data(), bytes.size(), this); }

// The libvterm screen and the kernel's pty size are both updated, so what the program is told
// matches what the test reads.
void PtyScreen::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
}

void PtyScreen::signal(int sig) {
  // Once the child has been reaped, its pid is no longer signalled.
  if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

// waitpid can report a child only once, so the first status collected is cached and later calls
// return false straight away.
bool PtyScreen::running() {
  if (exited_) return false;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    exited_ = true;
    status_ = st;
    return false;
  }
  return true;
}

int PtyScreen::waitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The pty keeps being drained while waiting, so a child blocked writing can still finish;
  // readAvailable(0) then picks up its last bytes.
  while (running()) {
    if (msLeft(deadline) == 0) return -1;
    readAvailable(std::min(msLeft(deadline), 20));
  }
  readAvailable(0);
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  // Shell convention: SIGTERM (15) is returned as 143.
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

// The build's IIR_BINARY define when present, otherwise the bare program name.
std::string binaryPath() {
#ifdef IIR_BINARY
  return IIR_BINARY;
#else
  return "iirdesign";
#endif
}

}  // namespace iir::test
