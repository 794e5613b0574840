#include "gfx/presenter.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sixel.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "gfx/palette.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"

namespace iir::gfx {
namespace {

Canvas framePage() {
  Canvas c(Adapter::Vga);
  drawFrequencyFrame(c, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн");
  c.moveTo(0, 30);
  c.lineTo(479, 200);
  finishPlot(c);
  return c;
}

std::size_t count(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto pos = haystack.find(needle); pos != std::string_view::npos;
       pos = haystack.find(needle, pos + needle.size())) {
    ++n;
  }
  return n;
}

// A sixel image as libsixel reads it back: a palette index per pixel and
// three bytes (r, g, b) per palette entry.
struct DecodedSixel {
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0;
  int height = 0;
  bool ok = false;

  explicit DecodedSixel(std::string sixel) {
    int colours = 0;
    ok = !SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                        static_cast<int>(sixel.size()), &pixels, &width,
                                        &height, &palette, &colours, nullptr));
  }
  ~DecodedSixel() {
    std::free(pixels);
    std::free(palette);
  }
  DecodedSixel(const DecodedSixel&) = delete;
  DecodedSixel& operator=(const DecodedSixel&) = delete;
};

TEST(Sixel, IsAFramedImageThatDecodesToThePage) {
  const Canvas c = framePage();
  const std::string sixel = encodeSixel(c);
  ASSERT_GE(sixel.size(), 4u);
  EXPECT_EQ(sixel.substr(0, 2), "\x1bP");               // DCS, 7-bit
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");  // ST

  const DecodedSixel image(sixel);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  // Colour by colour, within the rounding of sixel's percent scale.
  int mismatches = 0;
  for (int i = 0; i < image.width * image.height && i < static_cast<int>(c.pixels().size());
       ++i) {
    const Rgb want = kPalette[c.pixels()[i]];
    const unsigned char* got = image.palette + 3 * image.pixels[i];
    if (std::abs(got[0] - want.r) > 3 || std::abs(got[1] - want.g) > 3 ||
        std::abs(got[2] - want.b) > 3) {
      ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

std::string decodeBase64(std::string_view in) {
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char ch : in) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else
      continue;  // '=' padding
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(Kitty, ChunksCarryThePngInAtMost4096Bytes) {
  const Canvas c = framePage();
  const std::string out = encodeKitty(c, 60, 20);
  std::string payload;
  std::size_t chunks = 0;
  for (std::size_t pos = 0; pos < out.size();) {
    ASSERT_EQ(out.compare(pos, 3, "\x1b_G"), 0) << pos;
    const auto semi = out.find(';', pos);
    const auto end = out.find("\x1b\\", pos);
    ASSERT_NE(semi, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string keys = out.substr(pos + 3, semi - pos - 3);
    const std::string data = out.substr(semi + 1, end - semi - 1);
    EXPECT_LE(data.size(), 4096u);
    if (chunks == 0) {
      EXPECT_EQ(keys, "a=T,f=100,q=2,c=60,r=20,m=1");
    }
    const bool last = end + 2 == out.size();
    EXPECT_EQ(keys.substr(keys.size() - 3), last ? "m=0" : "m=1");
    if (!last) {
      EXPECT_EQ(data.size(), 4096u);
    }
    payload += data;
    ++chunks;
    pos = end + 2;
  }
  EXPECT_GT(chunks, 1u);
  const std::vector<std::uint8_t> png = encodePng(c);
  EXPECT_EQ(decodeBase64(payload), std::string(png.begin(), png.end()));
  // At its own size the first chunk names no cell box.
  EXPECT_EQ(encodeKitty(c).find("c="), std::string::npos);
}

TEST(Blocks, FitThePageIntoTheTerminalKeepingItsShape) {
  struct Case {
    int cols, rows;
    BlockLayout want;
  } cases[] = {
      {80, 24, {64, 24, 8}},    // height bound: 48 half rows
      {80, 30, {80, 30, 0}},    // exactly 4:3 in half blocks
      {200, 30, {80, 30, 60}},  // wide terminal: centred
      {40, 60, {40, 15, 0}},    // width bound
      {1, 1, {1, 1, 0}},
  };
  const Canvas c(Adapter::Vga);
  for (const Case& k : cases) {
    const BlockLayout l = blockLayout(c, k.cols, k.rows);
    EXPECT_EQ(std::vector<int>({l.cols, l.rows, l.left}),
              std::vector<int>({k.want.cols, k.want.rows, k.want.left}))
        << k.cols << "x" << k.rows;
  }
}

TEST(Blocks, EveryCellIsOneHalfBlockAndThinLinesSurvive) {
  Canvas c(Adapter::Vga);
  c.setFillColour(kBlue);
  c.bar(0, 0, 639, 479);
  c.setColour(kWhite);
  c.line(0, 241, 639, 241);  // one pixel high, one of 480 rows
  const std::string out = encodeBlocks(c, 80, 24);
  EXPECT_EQ(count(out, "\u2580"), 64u * 24u);
  EXPECT_EQ(count(out, "\x1b[0m"), 24u);  // each row ends in default colours
  EXPECT_EQ(out.find("\x1b[1;9H"), 0u);   // first row starts at column 9
  // Blue is ANSI 4 (the adapters' blue is index 1); the white line shows
  // as bright white over blue in the upper half of cell row 12 (screen row
  // 13), whose half rows 24 and 25 stand for y 240..249 and 250..259.
  EXPECT_NE(out.find("\x1b[34;44m"), std::string::npos);
  const auto row = out.find("\x1b[13;9H");
  const auto next = out.find("\x1b[14;9H");
  EXPECT_GT(out.find("\x1b[97;44m"), row);
  EXPECT_LT(out.find("\x1b[97;44m"), next);
  EXPECT_EQ(out.find("107m"), std::string::npos);
}

TEST(Shrink, DrawnColoursBeatTheBackgroundAndTheCommonestWins) {
  // 8×8 → 2×2: each new pixel stands for a 4×4 square.
  Canvas c(8, 8);
  c.setFillColour(kBlue);
  c.bar(0, 0, 7, 7);
  c.putPixel(0, 0, kLightGrey);  // one grey pixel in 16 blue ones
  c.putPixel(5, 1, kLightGrey);  // grey 2 : white 2 in the top right: tie
  c.putPixel(6, 1, kLightGrey);
  c.putPixel(5, 2, kWhite);
  c.putPixel(6, 2, kWhite);
  c.putPixel(1, 5, kYellow);  // yellow 2 : white 1
  c.putPixel(2, 5, kYellow);
  c.putPixel(3, 5, kWhite);
  c.setFillColour(kBlack);
  c.bar(4, 4, 7, 7);  // black 16 : nothing drawn
  const Canvas s = shrinkCanvas(c, 2, 2);
  EXPECT_EQ(s.at(0, 0), kLightGrey);
  EXPECT_EQ(s.at(1, 0), kWhite);
  EXPECT_EQ(s.at(0, 1), kYellow);
  EXPECT_EQ(s.at(1, 1), kBlack);
  // Enlarging repeats pixels.
  const Canvas big = shrinkCanvas(s, 4, 4);
  EXPECT_EQ(big.at(3, 1), kWhite);
  EXPECT_EQ(big.at(0, 3), kYellow);
}

TEST(Detection, Da1ReplyListsSixelAsAttributeFour) {
  struct Case {
    const char* reply;
    bool sixel;
  } cases[] = {
      {"\x1b[?62;4;22c", true},
      {"\x1b[?63;1;2;3;4;6;8;9;15;16;17;18;19;21;22;29c", true},
      {"garbage\x1b[?64;1;2;6;9;15;18;21;22c", false},
      {"\x1b[?1;2c", false},
      {"\x1b[?4;1c", false},  // 4 as the class is no feature
      {"\x1b[?62;44c", false},
      {"\x1b[?62;4", false},  // incomplete
      {"", false},
  };
  for (const Case& k : cases) EXPECT_EQ(da1ReportsSixel(k.reply), k.sixel) << k.reply + 1;
}

TEST(Detection, ChoosesTheBestBackendTheTerminalSpeaks) {
  const std::string sixelReply = "\x1b[?62;4;22c";
  const std::string plainReply = "\x1b[?62;22c";
  struct Case {
    Backend requested;
    TerminalHints hints;
    std::optional<std::string> reply;
    Backend want;
  } cases[] = {
      {Backend::Text, {"xterm-kitty", true, false}, sixelReply, Backend::Text},
      {Backend::Sixel, {"dumb", false, false}, std::nullopt, Backend::Sixel},
      {Backend::Auto, {"xterm-kitty", false, false}, std::nullopt, Backend::Kitty},
      {Backend::Auto, {"xterm-256color", true, false}, plainReply, Backend::Kitty},
      {Backend::Auto, {"tmux-256color", true, true}, plainReply, Backend::Text},
      {Backend::Auto, {"tmux-256color", true, true}, sixelReply, Backend::Sixel},
      {Backend::Auto, {"xterm-256color", false, false}, sixelReply, Backend::Sixel},
      {Backend::Auto, {"foot", false, false}, std::nullopt, Backend::Sixel},
      {Backend::Auto, {"xterm-256color", false, false}, std::nullopt, Backend::Text},
      {Backend::Auto, {"", false, false}, std::nullopt, Backend::Text},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(chooseBackend(k.requested, k.hints, k.reply), k.want) << k.hints.term;
  }
  for (Backend b : {Backend::Auto, Backend::Sixel, Backend::Kitty, Backend::Text}) {
    EXPECT_EQ(parseBackend(backendName(b)), b);
  }
  EXPECT_EQ(parseBackend("png"), std::nullopt);
}

// A pseudo-terminal whose far side plays the terminal.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
};

TEST(Detection, AsksTheTerminalAndGivesUpAfterTheTimeout) {
  {
    Pty pty;
    std::thread terminal([&] {
      char buf[16];
      const ssize_t n = ::read(pty.master, buf, sizeof buf);
      if (n == 3 && std::string_view(buf, 3) == "\x1b[c") {
        const char reply[] = "\x1b[?62;4;22c";
        ASSERT_EQ(::write(pty.master, reply, sizeof reply - 1), ssize_t(sizeof reply - 1));
      }
    });
    const auto reply = queryDa1(pty.slave, pty.slave, 2000);
    terminal.join();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(da1ReportsSixel(*reply));
  }
  {
    Pty pty;  // a terminal that never answers
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queryDa1(pty.slave, pty.slave, 100), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // not a terminal: no question asked
  EXPECT_EQ(queryDa1(fds[0], fds[1], 100), std::nullopt);
  ::close(fds[0]);
  ::close(fds[1]);
}

std::string drainUntilClosed(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

std::string drain(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return out;
}

TEST(Presenter, WritesThePageAndClearsItAway) {
  const Canvas c = framePage();
  struct Case {
    Backend backend;
    std::string_view marker;
    std::string_view clearMarker;
  } cases[] = {
      {Backend::Text, "\u2580", "\x1b[2J"},
      {Backend::Sixel, "\x1bP", "\x1b[2J"},
      {Backend::Kitty, "\x1b_Ga=T", "\x1b_Ga=d"},
  };
  for (const Case& k : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    auto presenter = makePresenter(k.backend, fds[1], TerminalSize{80, 24, 0, 0});
    EXPECT_EQ(presenter->backend(), k.backend);
    std::string shown;
    std::thread reader([&] {
      for (int i = 0; i < 200 && shown.find(k.marker) == std::string::npos; ++i) {
        shown += drain(fds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      shown += drain(fds[0]);
    });
    EXPECT_TRUE(presenter->show(c));
    reader.join();
    EXPECT_EQ(shown.rfind("\x1b[0m\x1b[2J\x1b[H", 0), 0u);  // starts on a cleared screen
    EXPECT_NE(shown.find(k.marker), std::string::npos) << backendName(k.backend);
    EXPECT_TRUE(presenter->clear());
    EXPECT_NE(drain(fds[0]).find(k.clearMarker), std::string::npos);
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

TEST(Presenter, SixelShrinksThePageToASmallTerminal) {
  // 80×24 cells of 4×10 pixels: 320×240, of which 230 rows above the last
  // text line. The page becomes 306×230 (scale 230/480).
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  auto presenter = makePresenter(Backend::Sixel, fds[1], TerminalSize{80, 24, 320, 240});
  ASSERT_TRUE(presenter->show(framePage()));
  ::close(fds[1]);
  std::string shown = drain(fds[0]);
  ::close(fds[0]);
  const auto dcs = shown.find("\x1bP");
  ASSERT_NE(dcs, std::string::npos);
  const DecodedSixel image(shown.substr(dcs));
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 306);
  EXPECT_EQ(image.height, 230);
}

TEST(Presenter, AutoWithoutATerminalFallsBackToBlocks) {
  // No terminal to ask and no kitty: the plot must still appear, as blocks.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const char* savedTerm = std::getenv("TERM");
  const std::string term = savedTerm != nullptr ? savedTerm : "";
  const char* savedKitty = std::getenv("KITTY_WINDOW_ID");
  const std::string kitty = savedKitty != nullptr ? savedKitty : "";
  ::unsetenv("KITTY_WINDOW_ID");
  ::setenv("TERM", "dumb", 1);
  EXPECT_EQ(detectBackend(Backend::Auto, fds[0], fds[1]), Backend::Text);
  EXPECT_EQ(makePresenter(Backend::Auto, fds[1])->backend(), Backend::Text);
  if (savedTerm != nullptr) ::setenv("TERM", term.c_str(), 1);
  if (savedKitty != nullptr) ::setenv("KITTY_WINDOW_ID", kitty.c_str(), 1);
  ::close(fds[0]);
  ::close(fds[1]);
}

// An EGA page fills the same 4:3 screen as a VGA page: on display its 350
// rows are stretched to 480, every row kept, in order.
TEST(DisplayedCanvas, StretchesEgaPagesToFourToThreeAndLeavesOthers) {
  Canvas ega(Adapter::Ega);
  for (int y = 0; y < ega.height(); ++y) ega.putPixel(y % 640, y, static_cast<std::uint8_t>(1 + y % 15));
  const Canvas shown = displayedCanvas(ega);
  ASSERT_EQ(shown.width(), 640);
  ASSERT_EQ(shown.height(), 480);
  int source = 0;
  for (int y = 0; y < shown.height(); ++y) {
    // Each displayed row repeats the current source row or moves to the next.
    if (shown.at(source % 640, y) != ega.at(source % 640, source)) ++source;
    ASSERT_LT(source, ega.height()) << y;
    EXPECT_EQ(shown.at(source % 640, y), ega.at(source % 640, source)) << y;
  }
  EXPECT_EQ(source, ega.height() - 1) << "every source row is shown";

  const Canvas vga = framePage();
  EXPECT_EQ(displayedCanvas(vga).pixels(), vga.pixels());
}

// Sixel and kitty first paint the whole window in the page's background,
// in 24-bit colour where the terminal takes it; the EGA page goes out 4:3.
TEST(Presenter, PixelPagesSitOnTheirOwnBackgroundAndEgaPagesKeepTheScreensShape) {
  Canvas ega(Adapter::Ega);
  drawFrequencyFrame(ega, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн");
  finishPlot(ega);
  struct Case {
    Backend backend;
    bool trueColour;
    std::string_view fill;
    std::string_view image;
  } cases[] = {
      {Backend::Sixel, false, "\x1b[44m\x1b[2J\x1b[H", "\x1bP"},
      {Backend::Sixel, true, "\x1b[48;2;0;0;170m\x1b[2J\x1b[H", "\x1bP"},
      {Backend::Kitty, false, "\x1b[44m\x1b[2J\x1b[H", "\x1b_Ga=T"},
  };
  for (const Case& k : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    auto presenter =
        makePresenter(k.backend, fds[1], TerminalSize{80, 24, 0, 0}, TextColours{k.trueColour, {}});
    ASSERT_TRUE(presenter->show(ega));
    ::close(fds[1]);
    const std::string shown = drain(fds[0]);
    ::close(fds[0]);
    const auto fill = shown.find(k.fill);
    const auto image = shown.find(k.image);
    ASSERT_NE(fill, std::string::npos) << backendName(k.backend);
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(fill, image);
    if (k.backend == Backend::Sixel) {
      const DecodedSixel decoded(shown.substr(image));
      ASSERT_TRUE(decoded.ok);
      EXPECT_EQ(decoded.width, 640);
      EXPECT_EQ(decoded.height, 480);
    }
  }
}

}  // namespace
}  // namespace iir::gfx

namespace iir::gfx {
namespace {

TEST(Placement, TheTerminalsPixelAnswersAreRead) {
  EXPECT_EQ(parseWindowPixels("\x1b[4;800;1200t\x1b[?62;4c"), (PixelSize{1200, 800}));
  EXPECT_EQ(parseWindowPixels("\x1b[?62;4c"), std::nullopt);
  EXPECT_EQ(parseWindowPixels("\x1b[4;0;0t"), std::nullopt);
  EXPECT_EQ(parseSixelLimit("\x1b[4;8;9t\x1b[?2;0;1000;1000S\x1b[?62c"), (PixelSize{1000, 1000}));
  EXPECT_EQ(parseSixelLimit("\x1b[?2;3;0S"), std::nullopt);  // an error status
}

// Cells of 10 × 20 pixels. A sixel page is enlarged by the largest whole
// factor that fits above the last row and within the terminal's largest
// image, and centred to the cell; kitty scales smoothly over whole cells.
TEST(Placement, PagesFillTheWindowCentred) {
  struct Case {
    const char* name;
    TerminalSize size;
    bool whole;
    PixelSize limit;
    ImagePlacement want;
  } cases[] = {
      {"120x40 fits once", {120, 40, 1200, 800}, true, {}, {640, 480, 28, 7, 0, 0}},
      {"200x60 twice", {200, 60, 2000, 1200}, true, {}, {1280, 960, 36, 5, 0, 0}},
      {"200x60 within xterm's limit", {200, 60, 2000, 1200}, true, {1000, 1000},
       {640, 480, 68, 17, 0, 0}},
      {"too small shrinks", {80, 24, 320, 240}, true, {}, {306, 230, 1, 0, 0, 0}},
      {"kitty 200x60", {200, 60, 2000, 1200}, false, {}, {1573, 1180, 21, 0, 157, 59}},
      {"kitty 120x40", {120, 40, 1200, 800}, false, {}, {1040, 780, 8, 0, 104, 39}},
      {"no pixel size", {120, 40, 0, 0}, true, {}, {640, 480, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(placeImage(640, 480, c.size, c.whole, c.limit), c.want) << c.name;
}

TEST(Placement, EnlargingRepeatsEveryPixel) {
  Canvas small(3, 2);
  small.putPixel(1, 0, kWhite);
  small.putPixel(2, 1, kYellow);
  const Canvas big = enlargeCanvas(small, 3);
  ASSERT_EQ(big.width(), 9);
  ASSERT_EQ(big.height(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(big.at(x, y), small.at(x / 3, y / 3)) << x << "," << y;
}

// A window of 2000 × 1200 pixels: the sixel page goes out at 1280 × 960 from
// the cell that centres it; kitty is told the cells to fill. In 1200 × 800
// the sixel page keeps its size, centred too.
TEST(Presenter, PixelPagesAreEnlargedAndCentredInALargeWindow) {
  struct Case {
    Backend backend;
    TerminalSize window;
    std::string_view start;
    int width;
  } cases[] = {
      {Backend::Sixel, {200, 60, 2000, 1200}, "\x1b[6;37H\x1bP", 1280},
      {Backend::Sixel, {120, 40, 1200, 800}, "\x1b[8;29H\x1bP", 640},
      {Backend::Kitty, {200, 60, 2000, 1200}, "\x1b[1;22H\x1b_Ga=T,f=100,q=2,c=157,r=59,", 0},
  };
  for (const Case& k : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    std::string shown;
    std::thread reader([&] { shown = drainUntilClosed(fds[0]); });
    auto presenter = makePresenter(k.backend, fds[1], k.window);
    ASSERT_TRUE(presenter->show(framePage()));
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    const auto at = shown.find(k.start);
    ASSERT_NE(at, std::string::npos) << k.start.substr(1);
    if (k.backend == Backend::Sixel) {
      // Sixel scrolling on, so the image starts at the cursor.
      EXPECT_NE(shown.rfind("\x1b[?80l", at), std::string::npos);
      const auto dcs = shown.find("\x1bP", at);
      const DecodedSixel image(shown.substr(dcs, shown.find("\x1b\\", dcs) + 2 - dcs));
      ASSERT_TRUE(image.ok);
      EXPECT_EQ(image.width, k.width);
      EXPECT_EQ(image.height, k.width * 3 / 4);
    }
  }
}

// Without the pixel size from the kernel the presenter asks the terminal
// (CSI 14 t, and for sixel the largest image) and places the page by the
// answer.
TEST(Presenter, AsksTheTerminalForItsWindowInPixels) {
  Pty pty;
  winsize ws{};
  ws.ws_col = 120;
  ws.ws_row = 40;
  ASSERT_EQ(::ioctl(pty.slave, TIOCSWINSZ, &ws), 0);
  std::string asked;
  std::string shown;
  std::thread terminal([&] {
    char buf[65536];
    bool answered = false;
    for (int i = 0; i < 400; ++i) {
      pollfd pfd{pty.master, POLLIN, 0};
      if (::poll(&pfd, 1, 10) <= 0) {
        if (shown.find("\x1b\\") != std::string::npos) break;
        continue;
      }
      const ssize_t n = ::read(pty.master, buf, sizeof buf);
      if (n <= 0) break;
      (answered ? shown : asked).append(buf, static_cast<std::size_t>(n));
      if (!answered && asked.find("\x1b[c") != std::string::npos) {
        answered = true;
        const char reply[] = "\x1b[4;1200;2000t\x1b[?2;0;4096;4096S\x1b[?62;4c";
        ASSERT_EQ(::write(pty.master, reply, sizeof reply - 1), ssize_t(sizeof reply - 1));
      }
    }
  });
  auto presenter = makePresenter(Backend::Sixel, pty.slave);
  ASSERT_TRUE(presenter->show(framePage()));
  terminal.join();
  EXPECT_NE(asked.find("\x1b[14t"), std::string::npos);
  EXPECT_NE(asked.find("\x1b[?2;1;0S"), std::string::npos);
  // 120 × 40 cells of 16⅔ × 30 pixels: twice the page, 1280 × 960, fits
  // above the last row (1170 pixels); centred from column 22, row 3.
  EXPECT_NE(shown.find("\x1b[4;22H\x1bP"), std::string::npos);
}

}  // namespace
}  // namespace iir::gfx
