#include "gfx/presenter.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/terminal_reply.hpp"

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

namespace {

// The numbers of a reply CSI `lead` n ; n ; … `final`, from its first
// occurrence in `reply`.
std::vector<int> replyNumbers(std::string_view reply, std::string_view lead, char final) {
  for (auto at = reply.find(lead); at != std::string_view::npos; at = reply.find(lead, at + 1)) {
    std::vector<int> numbers{0};
    std::size_t i = at + lead.size();
    for (; i < reply.size(); ++i) {
      const char c = reply[i];
      if (c >= '0' && c <= '9') {
        numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 1 << 20);
      } else if (c == ';') {
        numbers.push_back(0);
      } else {
        break;
      }
    }
    if (i < reply.size() && reply[i] == final) return numbers;
  }
  return {};
}

}  // namespace

std::optional<PixelSize> parseWindowPixels(std::string_view reply) {
  const std::vector<int> n = replyNumbers(reply, "\x1b[4;", 't');
  if (n.size() != 2 || n[0] <= 0 || n[1] <= 0) return std::nullopt;
  return PixelSize{n[1], n[0]};
}

std::optional<PixelSize> parseSixelLimit(std::string_view reply) {
  const std::vector<int> n = replyNumbers(reply, "\x1b[?2;", 'S');
  if (n.size() != 3 || n[0] != 0 || n[1] <= 0 || n[2] <= 0) return std::nullopt;
  return PixelSize{n[1], n[2]};
}

ImagePlacement placeImage(int pageWidth, int pageHeight, const TerminalSize& size,
                          bool wholeFactors, PixelSize limit) {
  ImagePlacement p{pageWidth, pageHeight, 0, 0, 0, 0};
  if (size.pixelWidth <= 0 || size.pixelHeight <= 0 || size.cols <= 0 || size.rows <= 1 ||
      pageWidth <= 0 || pageHeight <= 0)
    return p;
  const double cellWidth = static_cast<double>(size.pixelWidth) / size.cols;
  const double cellHeight = static_cast<double>(size.pixelHeight) / size.rows;
  const int windowHigh = size.pixelHeight - size.pixelHeight / size.rows;
  int room = size.pixelWidth;
  int roomHigh = windowHigh;
  if (limit.width > 0) room = std::min(room, limit.width);
  if (limit.height > 0) roomHigh = std::min(roomHigh, limit.height);
  const double fit = std::min(static_cast<double>(room) / pageWidth,
                              static_cast<double>(roomHigh) / pageHeight);
  const double scale = fit < 1 || !wholeFactors ? fit : std::floor(fit);
  // Whole pixels, not one lost to the rounding of the factor.
  constexpr double kSlack = 1e-9;
  p.width = std::max(1, static_cast<int>(pageWidth * scale + kSlack));
  p.height = std::max(1, static_cast<int>(pageHeight * scale + kSlack));
  if (!wholeFactors) {
    // The terminal stretches the image over whole cells.
    p.cols = std::max(1, static_cast<int>(p.width / cellWidth));
    p.rows = std::max(1, static_cast<int>(p.height / cellHeight));
    p.col = std::max(0, (size.cols - p.cols) / 2);
    p.row = std::max(0, (size.rows - 1 - p.rows) / 2);
    return p;
  }
  p.col = std::max(0, static_cast<int>((size.pixelWidth - p.width) / 2 / cellWidth));
  p.row = std::max(0, static_cast<int>((windowHigh - p.height) / 2 / cellHeight));
  return p;
}

Canvas enlargeCanvas(const Canvas& canvas, int factor) {
  if (factor <= 1) return canvas;
  Canvas out(canvas.width() * factor, canvas.height() * factor);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.putPixel(x, y, canvas.at(x / factor, y / factor));
  return out;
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
  std::optional<std::string> reply = terminalReply(inFd, outFd, {}, timeoutMs);
  if (!reply) return std::nullopt;
  return reply->substr(reply->find("\x1b[?"));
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
// colour, centred in the window; should the image fail to encode, the page
// still appears, as text.
class ImagePresenter : public Presenter {
 public:
  ImagePresenter(Backend backend, int fd, TerminalSize size, TextColours colours)
      : Presenter(backend, fd),
        size_(size),
        colours_(std::move(colours)),
        blocks_(fd, size, colours_) {}
  bool show(const Canvas& page, const PlotPage* description) final {
    const Canvas canvas = displayedCanvas(page);
    const std::string image = encode(canvas, windowSize());
    if (image.empty()) return blocks_.show(page, description);
    return writeAll(onClearedScreen(backgroundFill(canvas, colours_) + image));
  }

 protected:
  // The image's escapes for a window of the given size, from the cursor's
  // place on; empty on failure.
  virtual std::string encode(const Canvas& canvas, const TerminalSize& size) = 0;

  // What the terminal answers (asked once, on first need) about its pixels:
  // the window's size (CSI 14 t) and whatever extraQuestion() adds; empty
  // when it answers nothing.
  const std::string& terminalAnswer() {
    if (!asked_) {
      asked_ = true;
      reply_ = terminalReply(fd(), fd(), std::string("\x1b[14t") + std::string(extraQuestion()))
                   .value_or(std::string{});
    }
    return reply_;
  }

  // The cursor to the placement's cell.
  static std::string moveTo(const ImagePlacement& p) {
    return "\x1b[" + std::to_string(p.row + 1) + ';' + std::to_string(p.col + 1) + 'H';
  }

 private:
  // The window in cells and pixels: as given, else as the terminal tells,
  // its pixels asked with CSI 14 t where the kernel does not know them.
  TerminalSize windowSize() {
    TerminalSize size = sizeFor(fd(), size_);
    if (size.pixelWidth > 0 && size.pixelHeight > 0) return size;
    if (size_.cols > 0 && size_.rows > 0) return size;  // fixed by the caller
    if (const std::optional<PixelSize> window = parseWindowPixels(terminalAnswer())) {
      size.pixelWidth = window->width;
      size.pixelHeight = window->height;
    }
    return size;
  }
  virtual std::string_view extraQuestion() const { return {}; }

  TerminalSize size_;
  TextColours colours_;
  TextPresenter blocks_;
  std::string reply_;
  bool asked_ = false;
};

class SixelPresenter : public ImagePresenter {
 public:
  SixelPresenter(int fd, TerminalSize size, TextColours colours)
      : ImagePresenter(Backend::Sixel, fd, size, std::move(colours)) {}
  bool clear() override { return writeAll(clearedScreen()); }

 protected:
  std::string encode(const Canvas& canvas, const TerminalSize& size) override {
    // A sixel image is drawn at its pixel size from the cursor: enlarged by
    // whole factors, every pixel stays a sharp square; shrunk to fit a
    // small window. The terminal's largest image bounds both.
    const PixelSize limit = parseSixelLimit(terminalAnswer()).value_or(PixelSize{});
    const ImagePlacement p = placeImage(canvas.width(), canvas.height(), size, true, limit);
    std::string sixel;
    if (p.width > canvas.width()) {
      sixel = encodeSixel(enlargeCanvas(canvas, p.width / canvas.width()));
    } else if (p.width < canvas.width()) {
      sixel = encodeSixel(shrinkCanvas(canvas, p.width, p.height));
    }
    // At its own size the page goes out as it is, centred; should the
    // resized page fail to encode, as it is from the corner.
    const ImagePlacement at = !sixel.empty() || p.width == canvas.width() ? p : ImagePlacement{};
    if (sixel.empty()) sixel = encodeSixel(canvas);
    if (sixel.empty()) return {};
    return std::string(kFromTheCursor) + moveTo(at) + sixel + std::string(kModeBack);
  }

 private:
  std::string_view extraQuestion() const override { return kLimitQuestion; }
  // Sixel scrolling on (DECSDM reset), so the image starts at the cursor and
  // not in the top-left corner, as xterm puts it by default; the terminal's
  // own setting saved before and put back after.
  static constexpr std::string_view kFromTheCursor = "\x1b[?80s\x1b[?80l";
  static constexpr std::string_view kModeBack = "\x1b[?80r";
  static constexpr std::string_view kLimitQuestion = "\x1b[?2;1;0S";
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
  std::string encode(const Canvas& canvas, const TerminalSize& size) override {
    // The terminal scales the image over the cells it is given, smoothly:
    // the page fills the window as far as its shape allows. Without the
    // cell size in pixels the natural size is the best guess.
    const ImagePlacement p = placeImage(canvas.width(), canvas.height(), size, false);
    return moveTo(p) + encodeKitty(canvas, p.cols, p.rows);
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
