// Showing a graphics page in the terminal.
//
// Three ways, best first: sixel images (DEC's bitmap protocol, spoken by
// xterm -ti vt340, mlterm, foot, WezTerm, tmux ≥ 3.4 …), the kitty graphics
// protocol (PNG data in APC escapes), and text that works in every colour
// terminal, tmux and ssh included: a plot page set as characters and Braille
// dots (gfx/text_page.hpp), or any other page as half blocks. The encoders are pure functions canvas → bytes; a Presenter only
// writes those bytes to a file descriptor and clears them away again. The
// caller suspends its text screen around a page and redraws it afterwards.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/backend.hpp"
#include "gfx/canvas.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/text_page.hpp"

namespace iir::gfx {

// Terminal size in cells, and in pixels when the terminal reports them (0 when
// it does not).
struct TerminalSize {
  int cols = 0;
  int rows = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};
// The size of the terminal behind fd; 80×24 cells when it cannot be asked.
TerminalSize terminalSize(int fd);

// The terminal's answers about its pixels: the window's size in pixels
// (CSI 4 ; height ; width t, the reply to CSI 14 t) and the largest sixel
// image it shows (CSI ? 2 ; 0 ; width ; height S, the reply to
// XTSMGRAPHICS). nullopt when the reply holds no such answer.
struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
std::optional<PixelSize> parseWindowPixels(std::string_view reply);
std::optional<PixelSize> parseSixelLimit(std::string_view reply);

// Where an image page goes on the screen: its size there in pixels, the
// cell of its top-left corner (0-based) and, for a protocol that scales the
// image itself, the cells it spans.
struct ImagePlacement {
  int width = 0;
  int height = 0;
  int col = 0;
  int row = 0;
  int cols = 0;  // 0: at its own pixel size
  int rows = 0;
  friend bool operator==(const ImagePlacement&, const ImagePlacement&) = default;
};
// A page of pageWidth × pageHeight pixels in the window of `size`, less its
// last row (an image that reaches it scrolls the screen) and within `limit`
// where the terminal names one: enlarged by the largest whole factor that
// fits (wholeFactors, for pixels copied as they are), else by the largest
// factor (for a protocol that scales smoothly itself); shrunk to fit when
// even its own size does not; centred. Without the window's pixel size, the
// page at its own size in the top-left corner.
ImagePlacement placeImage(int pageWidth, int pageHeight, const TerminalSize& size,
                          bool wholeFactors, PixelSize limit = {});

// The page with every pixel repeated factor × factor times.
Canvas enlargeCanvas(const Canvas& canvas, int factor);

// What the environment tells about the terminal.
struct TerminalHints {
  std::string term;          // $TERM
  bool kittyWindow = false;  // $KITTY_WINDOW_ID is set
  bool insideTmux = false;   // $TMUX is set
  bool trueColour = false;   // $COLORTERM is truecolor or 24bit
};
TerminalHints hintsFromEnvironment();

// Whether a primary device attributes answer (CSI ? Ps ; … c) lists
// attribute 4, sixel graphics.
bool da1ReportsSixel(std::string_view reply);

// The back end for a request: anything but Auto is taken as it is. Auto picks
// kitty in a kitty window (not through tmux, which does not pass its escapes
// on), sixel when the terminal's DA1 reply lists it — or, without a reply,
// when $TERM names a terminal known for sixel — and the block rendering
// otherwise.
Backend chooseBackend(Backend requested, const TerminalHints& hints,
                      const std::optional<std::string>& da1Reply);

// Asks the terminal for its primary device attributes: writes CSI c to outFd
// and reads the reply from inFd for at most timeoutMs. nullopt when either is
// not a terminal or nothing complete came back in time. The terminal is put
// in non-canonical, no-echo mode for the query and restored afterwards.
std::optional<std::string> queryDa1(int inFd, int outFd, int timeoutMs = 300);

// chooseBackend with the process's environment and, for Auto, a DA1 query.
Backend detectBackend(Backend requested, int inFd, int outFd);

// Pure encoders. encodeSixel returns an empty string if libsixel fails.
std::string encodeSixel(const Canvas& canvas);
// Kitty: the page as PNG, base64 in chunks of at most 4096 bytes, placed at
// the cursor over cols × rows cells (0, 0: at its own pixel size).
std::string encodeKitty(const Canvas& canvas, int cols = 0, int rows = 0);
// Half blocks: each cell shows two vertically stacked pixels of a scaled-down
// page (upper half in the foreground colour, lower in the background), the
// whole page fitted into cols × rows cells with its aspect kept and centred
// horizontally. Starts at the top-left corner of the screen.
std::string encodeBlocks(const Canvas& canvas, int cols, int rows);
// Size in cells of the block rendering of a page for a terminal of cols × rows.
struct BlockLayout {
  int cols;
  int rows;
  int left;  // first column
};
BlockLayout blockLayout(const Canvas& canvas, int cols, int rows);

// The page scaled to width × height pixels for a small display. Thin lines
// must survive shrinking, so each new pixel takes the drawn colour that covers
// most of its source rectangle, and the page background only where nothing
// is drawn; ties go to the higher colour index (white curve over yellow axis
// over grey grid).
Canvas shrinkCanvas(const Canvas& canvas, int width, int height);

// The page as the screen it was drawn for showed it: the EGA's 640 × 350
// pixels filled the same 4:3 screen as the VGA's 640 × 480, so on display an
// EGA page is stretched to 640 × 480 (each row repeated as the scale says).
// Every other page is returned as it is. Hardcopies and PNG files keep the
// page's own pixels.
Canvas displayedCanvas(const Canvas& canvas);

class Presenter {
 public:
  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  Backend backend() const { return backend_; }
  // Clears the screen and shows the page; a text terminal sets a described
  // plot page (page not null) as characters. Returns false if writing failed.
  virtual bool show(const Canvas& canvas, const PlotPage* page) = 0;
  bool show(const Canvas& canvas) { return show(canvas, nullptr); }
  // Takes the page away again, leaving a cleared screen.
  virtual bool clear() = 0;

 protected:
  Presenter(Backend backend, int fd) : backend_(backend), fd_(fd) {}
  // Writes all bytes, retrying short writes and interruptions.
  bool writeAll(std::string_view bytes) const;
  int fd() const { return fd_; }

 private:
  Backend backend_;
  int fd_;
};

// A presenter writing to fd. Auto is resolved by detectBackend(Auto, fd, fd)
// first. A size of 0 cells is asked from the terminal at every show, so a
// resized terminal is followed. colours: how the text page and the window's
// background reach the terminal (unset: 24-bit where $COLORTERM says so, the
// 16 ANSI colours otherwise).
std::unique_ptr<Presenter> makePresenter(Backend backend, int fd, TerminalSize size = {},
                                         std::optional<TextColours> colours = std::nullopt);

}  // namespace iir::gfx
