// The plots end to end: the real program in a pseudo-terminal that speaks no
// pixel graphics, so the pages are set as text and Braille dots and read back
// as a person would read them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "pty_screen.hpp"

namespace iir::test {
namespace {

constexpr const char* kRangeDialogTitle = "Ввод данных для построения графика";
constexpr const char* kHint = "нажмите любую клавишу";
constexpr const char* kSinglePageHint = "Страница 1 из 1 · нажмите любую клавишу";

// Rows of the page at 80 × 25: the plot area from the 0 dB grid row to the
// x axis, then the x labels and the x caption; the hint below the page.
constexpr int kTitleRow = 0;
constexpr int kTopGridRow = 1;
constexpr int kAxisRow = 21;
constexpr int kXLabelRow = 22;
constexpr int kXCaptionRow = 23;
constexpr int kHintRow = 24;

// Colours as the test terminal (xterm-256color, which can change its
// colours) reports them: palette entries 16 + colour, which the program has
// set to the VGA values.
constexpr int kPageBlue = 16 + 1;
constexpr int kLabelGrey = 16 + 7;
constexpr int kTitleYellow = 16 + 14;
constexpr int kCurveWhite = 16 + 15;

bool has(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

bool isBraille(char32_t c) { return c > U'\u2800' && c <= U'\u28FF'; }

class PlotsE2E : public ::testing::Test {
 protected:
  void start(const std::string& printer = "/dev/null", int rows = 25, int cols = 80,
             std::vector<std::string> env = {}) {
    screen_ = std::make_unique<PtyScreen>(
        std::vector<std::string>{binaryPath(), "--graphics", "text", "--printer", printer}, rows,
        cols, std::move(env), dir_.path().string());
    ASSERT_TRUE(screen_->waitFor("Данные"));
    ASSERT_NO_FATAL_FAILURE(designDefaults(s()));
  }
  void TearDown() override {
    if (screen_ && screen_->running()) {
      screen_->pressAlt('x');
      EXPECT_EQ(screen_->waitExit(), 0);
    }
  }
  PtyScreen& s() { return *screen_; }
  bool onPlotPage() const { return has(screen_->text(), kPlotPageMark); }
  // The cells of the curve: Braille cells in the curve's colour.
  int curveCells() const {
    int n = 0;
    for (int r = 0; r < screen_->rows(); ++r)
      for (int c = 0; c < screen_->cols(); ++c) {
        const ScreenCell cell = screen_->cell(r, c);
        n += isBraille(cell.ch) && cell.fg == kCurveWhite;
      }
    return n;
  }
  void openMagnitudePlot(bool perSection) {
    s().press(Key::F4);
    ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
    s().settle();
    if (perSection) s().press(Key::Up);  // the focus starts on the mode
    s().press(Key::Enter);               // "Построение", the default button
    ASSERT_TRUE(s().waitFor(kPlotPageMark)) << s().text();
    s().settle();
  }

  TempDir dir_;
  std::unique_ptr<PtyScreen> screen_;
};

TEST_F(PlotsE2E, TheMagnitudePageReadsAsTextInTheFramesColours) {
  ASSERT_NO_FATAL_FAILURE(start());
  std::vector<std::string> before;
  for (int r = 0; r < 25; ++r) before.push_back(s().row(r));
  ASSERT_NO_FATAL_FAILURE(openMagnitudePlot(false));
  EXPECT_FALSE(has(s().text(), kRangeDialogTitle));

  // The same strings as the pixel frame, at their places.
  EXPECT_TRUE(has(s().row(kTitleRow), "АЧХ ФИЛЬТРА")) << s().text();
  EXPECT_EQ(s().row(kTitleRow).substr(0, std::string("H(jw), дБ").size()), "H(jw), дБ");
  EXPECT_EQ(s().row(kTopGridRow).substr(0, 9), "  0.00000");
  EXPECT_EQ(s().row(kAxisRow).substr(0, 9), " 80.00000");
  const std::string xLabels = s().row(kXLabelRow);
  std::size_t at = 0;
  for (const char* label :
       {" 0.00000", " 0.16667", " 0.33333", " 0.50000", " 0.66667", " 0.83333", " 1.00000"}) {
    at = xLabels.find(label, at);
    ASSERT_NE(at, std::string::npos) << label << " in " << xLabels;
    ++at;
  }
  EXPECT_TRUE(has(s().row(kXCaptionRow), "w * Fн"));
  EXPECT_TRUE(has(s().row(kHintRow), kSinglePageHint)) << s().row(kHintRow);

  // Colours: grey labels, yellow title and axes, a white curve, all on blue.
  const int titleCol = static_cast<int>(s().row32(kTitleRow).find(U"АЧХ"));
  EXPECT_EQ(s().cell(kTitleRow, titleCol).fg, kTitleYellow);
  EXPECT_EQ(s().cell(kTitleRow, titleCol).bg, kPageBlue);
  EXPECT_EQ(s().cell(kAxisRow, 1).fg, kLabelGrey);
  // The x axis, where the curve (in the pass band, near 0 dB) leaves it.
  EXPECT_EQ(s().cell(kAxisRow, 40).ch, U'─');
  EXPECT_EQ(s().cell(kAxisRow, 40).fg, kTitleYellow);
  EXPECT_GT(curveCells(), 60) << "the curve crosses the plot area";
  EXPECT_NE(s().output().find("\x1b]4;31;rgb:FF/FF/FF\x1b\\"), std::string::npos);

  s().type(" ");
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
  s().settle();
  // The text screen is back: the menu bar, and the desktop below the result
  // submenu (the menu bar opens again with no submenu dropped).
  EXPECT_EQ(s().row(0), before[0]);
  for (int r = 14; r < 24; ++r) EXPECT_TRUE(s().row(r) == before[r]) << "row " << r;

  // The dialog opens again with the values it last held.
  s().press(Key::F4);
  ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
  s().settle();
  EXPECT_NE(s().row(1 + 16).find("80"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kRangeDialogTitle));
}

TEST_F(PlotsE2E, OnePagePerSectionEachTitledNumberedAndClosedByAKey) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(openMagnitudePlot(true));
  const char* titles[] = {"АЧХ 1-го ЗВЕНА", "АЧХ 2 ЗВЕНЬЕВ", "АЧХ 3 ЗВЕНЬЕВ", "АЧХ 4 ЗВЕНЬЕВ",
                          "АЧХ ФИЛЬТРА"};
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_TRUE(s().waitForRow(kHintRow, "Страница " + std::to_string(page) + " из 5 · " + kHint))
        << s().text();
    s().settle();
    EXPECT_TRUE(has(s().row(kTitleRow), titles[page - 1])) << s().row(kTitleRow);
    if (page < 5) s().press(Key::Escape);  // Esc, too, only goes on to the next page
  }
  s().type("q");
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
  EXPECT_TRUE(s().waitFor("Данные"));
}

TEST_F(PlotsE2E, F5ThenF6RunsTheImpulseResponseWithTheKeyThatClosedTheStepResponse) {
  ASSERT_NO_FATAL_FAILURE(start());
  s().press(Key::F5);
  ASSERT_TRUE(s().waitFor("ПЕРЕХОДНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА")) << s().text();
  s().settle();
  EXPECT_TRUE(onPlotPage());
  // The sample axis: labels every 17th sample, in the I4 format.
  const std::string samples = s().row(kXLabelRow);
  EXPECT_TRUE(has(samples, "   0")) << samples;
  EXPECT_TRUE(has(samples, "  17  ")) << samples;
  EXPECT_TRUE(has(samples, " 238")) << samples;
  EXPECT_TRUE(has(s().row(kXCaptionRow), "Номер отсчета N"));
  EXPECT_TRUE(has(s().row(kTitleRow), "Y(N)"));
  EXPECT_GT(curveCells(), 60);

  s().press(Key::F6);  // closes the step response and reaches the menu bar
  ASSERT_TRUE(s().waitFor("ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА")) << s().text();
  EXPECT_TRUE(onPlotPage());

  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
  EXPECT_TRUE(s().waitFor("Данные"));
}

// A terminal that says it takes 24-bit colour gets the palette's exact values.
TEST_F(PlotsE2E, TrueColourTerminalsGetTheExactPalette) {
  ASSERT_NO_FATAL_FAILURE(start("/dev/null", 25, 80, {"COLORTERM=truecolor"}));
  s().press(Key::F5);
  ASSERT_TRUE(s().waitFor(kPlotPageMark));
  s().settle();
  const ScreenCell label = s().cell(kAxisRow, 2);
  EXPECT_EQ(label.fg, -2);
  EXPECT_EQ(label.fgRgb, 0xAAAAAAu);  // light grey 170, 170, 170
  EXPECT_EQ(label.bgRgb, 0x0000AAu);  // blue
  const ScreenCell corner = s().cell(kAxisRow, 9);
  EXPECT_EQ(corner.ch, U'└');
  EXPECT_EQ(corner.fgRgb, 0xFFFF55u);  // yellow
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
}

// A terminal of 8 colours that cannot change them: the page in the ANSI
// colours, as the terminal shows them.
TEST_F(PlotsE2E, EightColourTerminalsGetTheAnsiColours) {
  ASSERT_NO_FATAL_FAILURE(start("/dev/null", 25, 80, {"TERM=xterm"}));
  s().press(Key::F5);
  ASSERT_TRUE(s().waitFor(kPlotPageMark));
  s().settle();
  EXPECT_EQ(s().cell(kAxisRow, 2).fg, 7);   // light grey
  EXPECT_EQ(s().cell(kAxisRow, 2).bg, 4);   // blue
  EXPECT_EQ(s().cell(kAxisRow, 9).fg, 11);  // yellow
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
}

// A larger terminal is used whole: more dots and the texts spread out.
TEST_F(PlotsE2E, ALargerTerminalGetsALargerPage) {
  ASSERT_NO_FATAL_FAILURE(start("/dev/null", 40, 120));
  ASSERT_NO_FATAL_FAILURE(openMagnitudePlot(false));
  EXPECT_EQ(s().row(36).substr(0, 9), " 80.00000") << s().text();  // the x axis
  EXPECT_TRUE(has(s().row(37), " 1.00000"));
  EXPECT_GT(s().row32(37).find(U" 1.00000"), 90u);
  EXPECT_TRUE(has(s().row(39), kSinglePageHint));
  EXPECT_GT(curveCells(), 90);
  s().type(" ");
  ASSERT_TRUE(s().waitGone(kPlotPageMark));
}

// A printer write that fails while a page is printed: the alert takes the
// screen for its question, Enter retries (and fails again), Esc gives the
// printer up, and the page comes back and waits for its key.
TEST_F(PlotsE2E, ThePageComesBackAfterAPrinterAlertRaisedByItsHardcopy) {
  ASSERT_NO_FATAL_FAILURE(start("/dev/full"));
  ASSERT_NO_FATAL_FAILURE(copyToPrinter(s()));

  for (Key plot : {Key::F5, Key::F4}) {
    SCOPED_TRACE(plot == Key::F5 ? "step response" : "magnitude");
    if (plot == Key::F4) {
      // Copy to printer was given up; set it again.
      ASSERT_NO_FATAL_FAILURE(copyToPrinter(s()));
      s().press(Key::F4);
      ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
      s().settle();
      s().press(Key::Enter);
    } else {
      s().press(plot);
    }
    ASSERT_TRUE(s().waitForRow(kBottomRow, kAlertPrompt)) << s().text();
    s().settle();
    s().press(Key::Enter);  // retry: the device is still full
    s().settle(300);
    ASSERT_TRUE(has(s().row(kBottomRow), kAlertPrompt)) << s().text();
    s().press(Key::Escape);
    ASSERT_TRUE(s().waitFor(kPlotPageMark)) << s().text();
    s().settle();
    EXPECT_FALSE(has(s().text(), kAlertPrompt));
    EXPECT_TRUE(has(s().row(kHintRow), kSinglePageHint)) << s().row(kHintRow);
    EXPECT_GT(curveCells(), 60);
    s().settle(300);
    EXPECT_TRUE(onPlotPage()) << "the page waits for its key";
    s().type(" ");
    ASSERT_TRUE(s().waitGone(kPlotPageMark));
    s().settle();
  }
}

TEST_F(PlotsE2E, AOneBitWordGivesAlert16ForBothResponses) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(openModes(s()));
  retype(s(), kWordLengthLine, "1");
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone(kModesTitle));
  s().settle();

  for (Key key : {Key::F5, Key::F6}) {
    s().press(key);
    ASSERT_TRUE(s().waitForRow(24, "Разрядность недостаточна для реализации фильтра"));
    EXPECT_FALSE(onPlotPage());
    s().settle();  // the alert discards keys typed before it waits
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitGone("Разрядность недостаточна")) << s().text();
    s().settle();
  }
}

// With sixel graphics the page goes to the terminal as one sixel image; the
// text screen is back afterwards.
TEST(PlotsE2ESixel, TheStepResponseIsSentAsSixelAndTheMenuReturns) {
  PtyScreen s({binaryPath(), "--graphics", "sixel", "--printer", "/dev/null"});
  ASSERT_TRUE(s.waitFor("Данные"));
  ASSERT_NO_FATAL_FAILURE(designDefaults(s));
  const std::size_t before = s.output().size();
  s.press(Key::F5);
  s.settle(400);
  const std::string sent = s.output().substr(before);
  const std::size_t dcs = sent.find("\x1bP");
  ASSERT_NE(dcs, std::string::npos);
  EXPECT_NE(sent.find('q', dcs), std::string::npos);  // the sixel introducer
  EXPECT_NE(sent.find("\x1b\\", dcs), std::string::npos);
  s.type(" ");
  EXPECT_TRUE(s.waitFor("Данные"));
  s.pressAlt('x');
  EXPECT_EQ(s.waitExit(), 0);
}

// The pixel back ends, too, send the page again once the alert is answered.
TEST(PlotsE2EPixels, SixelAndKittyPagesComeBackAfterAPrinterAlert) {
  struct Case {
    const char* backend;
    const char* image;
  } cases[] = {{"sixel", "\x1bP"}, {"kitty", "\x1b_Ga=T"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backend);
    TempDir dir;
    PtyScreen s({binaryPath(), "--graphics", c.backend, "--printer", "/dev/full"}, 25, 80, {},
                dir.path().string());
    ASSERT_TRUE(s.waitFor("Данные"));
    ASSERT_NO_FATAL_FAILURE(designDefaults(s));
    ASSERT_NO_FATAL_FAILURE(copyToPrinter(s));
    s.press(Key::F5);
    ASSERT_TRUE(s.waitForRow(kBottomRow, kAlertPrompt)) << s.text();
    s.settle();
    const std::size_t before = s.output().size();
    s.press(Key::Escape);
    ASSERT_TRUE(s.waitGone(kAlertPrompt));
    s.settle(300);
    EXPECT_NE(s.output().find(c.image, before), std::string::npos) << "the page is sent again";
    s.type(" ");
    EXPECT_TRUE(s.waitFor("Данные"));
    s.pressAlt('x');
    EXPECT_EQ(s.waitExit(), 0);
  }
}

}  // namespace
}  // namespace iir::test
