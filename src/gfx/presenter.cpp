#include "gfx/presenter.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>


namespace iir::gfx {

std::optional<Backend> parseBackend(std::string_view name) {
  if (name == "auto") return Backend::Auto;
  if (name == "sixel") return Backend::Sixel;
  if (name == "kitty") return Backend::Kitty;
  if (name == "text") return Backend::Text;
  return std::nullopt;
}

std::string_view backendName(Backend backend) {
  switch (backend) {
    case Backend::Auto:
      return "auto";
    case Backend::Sixel:
      return "sixel";
    case Backend::Kitty:
      return "kitty";
    case Backend::Text:
      return "text";
  }
  return "text";
}

TerminalSize terminalSize(int fd) {
  TerminalSize size{80, 24, 0, 0};
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.cols = ws.ws_col;
    size.rows = ws.ws_row;
    size.pixelWidth = ws.ws_xpixel;
    size.pixelHeight = ws.ws_ypixel;
  }
  return size;
}

TerminalHints hintsFromEnvironment() {
  TerminalHints hints;
  if (const char* term = std::getenv("TERM")) hints.term = term;
  hints.kittyWindow = std::getenv("KITTY_WINDOW_ID") != nullptr;
  hints.insideTmux = std::getenv("TMUX") != nullptr;
  if (const char* colorterm = std::getenv("COLORTERM")) {
    const std::string_view v = colorterm;
    hints.trueColour = v == "truecolor" || v == "24bit";
  }
  return hints;
}

bool da1ReportsSixel(std::string_view reply) {
  // CSI ? 6x ; a ; b ; … c — the parameters after the class are the features.
  const auto start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return false;
  const auto end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  std::string_view params = reply.substr(start + 3, end - start - 3);
  bool first = true;
  while (!params.empty()) {
    const auto semi = params.find(';');
    const std::string_view item = params.substr(0, semi);
    if (!first && item == "4") return true;
    first = false;
    if (semi == std::string_view::npos) break;
    params.remove_prefix(semi + 1);
  }
  return false;
}

Backend chooseBackend(Backend requested, const TerminalHints& hints,
                      const std::optional<std::string>& da1Reply) {
  if (requested != Backend::Auto) return requested;
  if (!hints.insideTmux && (hints.kittyWindow || hints.term == "xterm-kitty")) {
    return Backend::Kitty;
  }
  if (da1Reply) return da1ReportsSixel(*da1Reply) ? Backend::Sixel : Backend::Text;
  for (std::string_view known : {"mlterm", "foot", "yaft", "contour"}) {
    if (hints.term.starts_with(known)) return Backend::Sixel;
  }
  if (hints.term.find("sixel") != std::string::npos) return Backend::Sixel;
  return Backend::Text;
}

std::optional<std::string> queryDa1(int inFd, int outFd, int timeoutMs) {
  if (::isatty(inFd) == 0 || ::isatty(outFd) == 0) return std::nullopt;
  termios saved{};
  if (::tcgetattr(inFd, &saved) != 0) return std::nullopt;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(inFd, TCSANOW, &raw) != 0) return std::nullopt;

  std::optional<std::string> result;
  constexpr char kQuery[] = "\x1b[c";
  if (::write(outFd, kQuery, sizeof kQuery - 1) == static_cast<ssize_t>(sizeof kQuery - 1)) {
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      pollfd pfd{inFd, POLLIN, 0};
      const int ready = ::poll(&pfd, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buf[64];
      const ssize_t got = ::read(inFd, buf, sizeof buf);
      if (got <= 0) break;
      reply.append(buf, static_cast<std::size_t>(got));
      const auto start = reply.find("\x1b[?");
      if (start != std::string::npos && reply.find('c', start) != std::string::npos) {
        result = reply.substr(start);
        break;
      }
      if (reply.size() > 256) break;  // not a DA1 reply
    }
  }
  ::tcsetattr(inFd, TCSANOW, &saved);
  return result;
}

Backend detectBackend(Backend requested, int inFd, int outFd) {
  if (requested != Backend::Auto) return requested;
  const TerminalHints hints = hintsFromEnvironment();
  // A kitty window needs no question; skip the round trip.
  if (chooseBackend(Backend::Auto, hints, std::string{}) == Backend::Kitty) return Backend::Kitty;
  return chooseBackend(Backend::Auto, hints, queryDa1(inFd, outFd));
}

bool Presenter::writeAll(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd pfd{fd_, POLLOUT, 0};
        ::poll(&pfd, 1, 1000);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// The image drawn from the top left of a cleared screen, the cursor hidden.
std::string onClearedScreen(std::string_view image) {
  std::string out(kClearScreen);
  out += kHideCursor;
  out += image;
  return out;
}

// What takes the image away, then a cleared screen with the cursor back.
std::string clearedScreen(std::string_view removeImage = {}) {
  std::string out(removeImage);
  out += kClearScreen;
  out += kShowCursor;
  return out;
}

// Clears the whole window to the page's background colour (its top-left
// pixel), so an image that does not cover the window sits on its own colour
// and not the terminal's: SGR background, then erase, which fills with it.
std::string backgroundFill(const Canvas& canvas, const TextColours& colours) {
  return "\x1b[" + sgrColour(canvas.at(0, 0), false, colours) + "m\x1b[2J\x1b[H";
}

TerminalSize sizeFor(int fd, const TerminalSize& fixed) {
  return fixed.cols > 0 && fixed.rows > 0 ? fixed : terminalSize(fd);
}

class TextPresenter : public Presenter {
 public:
  TextPresenter(int fd, TerminalSize size, TextColours colours)
      : Presenter(Backend::Text, fd), size_(size), colours_(std::move(colours)) {}
  bool show(const Canvas& canvas, const PlotPage* page) override {
    const TerminalSize size = sizeFor(fd(), size_);
    if (page != nullptr) {
      return writeAll(onClearedScreen(
          encodeTextPage(composeTextPage(*page, size.cols, size.rows), colours_)));
    }
    return writeAll(onClearedScreen(encodeBlocks(canvas, size.cols, size.rows)));
  }
  bool clear() override { return writeAll(clearedScreen()); }

 private:
  TerminalSize size_;
  TextColours colours_;
};

// A page sent to the terminal as an image over a background of the page's
// colour; should the image fail to encode, the page still appears, as text.
class ImagePresenter : public Presenter {
 public:
  ImagePresenter(Backend backend, int fd, TerminalSize size, TextColours colours)
      : Presenter(backend, fd),
        size_(size),
        colours_(std::move(colours)),
        blocks_(fd, size, colours_) {}
  bool show(const Canvas& page, const PlotPage* description) final {
    const Canvas canvas = displayedCanvas(page);
    const std::string image = encode(canvas, sizeFor(fd(), size_));
    if (image.empty()) return blocks_.show(page, description);
    return writeAll(onClearedScreen(backgroundFill(canvas, colours_) + image));
  }

 protected:
  // The image's escapes for a terminal of the given size; empty on failure.
  virtual std::string encode(const Canvas& canvas, const TerminalSize& size) const = 0;

 private:
  TerminalSize size_;
  TextColours colours_;
  TextPresenter blocks_;
};

class SixelPresenter : public ImagePresenter {
 public:
  SixelPresenter(int fd, TerminalSize size, TextColours colours)
      : ImagePresenter(Backend::Sixel, fd, size, std::move(colours)) {}
  bool clear() override { return writeAll(clearedScreen()); }

 protected:
  std::string encode(const Canvas& canvas, const TerminalSize& size) const override {
    // A sixel image is drawn at its pixel size and scrolls the screen when it
    // reaches the bottom line; shrink the page to fit above the last text row
    // when the terminal says it is smaller.
    if (size.pixelWidth > 0 && size.pixelHeight > 0 && size.rows > 1) {
      const int usableHeight = size.pixelHeight - size.pixelHeight / size.rows;
      const double scale = std::min({1.0, static_cast<double>(size.pixelWidth) / canvas.width(),
                                     static_cast<double>(usableHeight) / canvas.height()});
      if (scale < 1.0) {
        std::string sixel =
            encodeSixel(shrinkCanvas(canvas, static_cast<int>(canvas.width() * scale),
                                     static_cast<int>(canvas.height() * scale)));
        if (!sixel.empty()) return sixel;
      }
    }
    return encodeSixel(canvas);
  }
};

class KittyPresenter : public ImagePresenter {
 public:
  KittyPresenter(int fd, TerminalSize size, TextColours colours)
      : ImagePresenter(Backend::Kitty, fd, size, std::move(colours)) {}
  bool clear() override {
    // Delete every placement and free the image data, then clear the text.
    return writeAll(clearedScreen("\x1b_Ga=d,d=A,q=2\x1b\\"));
  }

 protected:
  std::string encode(const Canvas& canvas, const TerminalSize& size) const override {
    int cols = 0;
    int rows = 0;
    // Scale down only when the page would not fit; the terminal knows its
    // cell size in pixels, without which the natural size is the best guess.
    if (size.pixelWidth > 0 && size.pixelHeight > 0 &&
        (canvas.width() > size.pixelWidth || canvas.height() > size.pixelHeight)) {
      const double cellW = static_cast<double>(size.pixelWidth) / size.cols;
      const double cellH = static_cast<double>(size.pixelHeight) / size.rows;
      const double scale = std::min(static_cast<double>(size.pixelWidth) / canvas.width(),
                                    static_cast<double>(size.pixelHeight) / canvas.height());
      cols = std::max(1, static_cast<int>(canvas.width() * scale / cellW));
      rows = std::max(1, static_cast<int>(canvas.height() * scale / cellH));
    }
    return encodeKitty(canvas, cols, rows);
  }
};

}  // namespace

Canvas displayedCanvas(const Canvas& canvas) {
  constexpr int kEgaWidth = 640;
  constexpr int kEgaHeight = 350;
  constexpr int kScreenHeight = 480;  // 4:3 at 640 columns
  if (canvas.width() != kEgaWidth || canvas.height() != kEgaHeight) return canvas;
  Canvas out(kEgaWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const int source = y * kEgaHeight / kScreenHeight;
    for (int x = 0; x < kEgaWidth; ++x) out.putPixel(x, y, canvas.at(x, source));
  }
  return out;
}

std::unique_ptr<Presenter> makePresenter(Backend backend, int fd, TerminalSize size,
                                         std::optional<TextColours> colours) {
  if (backend == Backend::Auto) backend = detectBackend(Backend::Auto, fd, fd);
  const TextColours direct =
      colours.value_or(TextColours{hintsFromEnvironment().trueColour, std::nullopt});
  switch (backend) {
    case Backend::Sixel:
      return std::make_unique<SixelPresenter>(fd, size, direct);
    case Backend::Kitty:
      return std::make_unique<KittyPresenter>(fd, size, direct);
    case Backend::Auto:
    case Backend::Text:
      break;
  }
  return std::make_unique<TextPresenter>(fd, size, direct);
}

}  // namespace iir::gfx
