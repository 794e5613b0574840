// The plots end to end: the real program in a pseudo-terminal with the
// block rendering of the graphics pages (--graphics text), so the pages can
// be told from the text screen by their half-block cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pty_screen.hpp"

namespace {

using iir::test::binaryPath;
using iir::test::Key;
using iir::test::PtyScreen;

constexpr const char* kHalfBlock = "▀";
constexpr const char* kRangeDialogTitle = "Ввод данных для построения графика";

class PlotsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<PtyScreen>(
        std::vector<std::string>{binaryPath(), "--graphics", "text", "--printer", "/dev/null"});
    ASSERT_TRUE(screen_->waitFor("Данные"));
    // Design the dialog's defaults: elliptic band-pass, five sections.
    s().press(Key::F2);
    ASSERT_TRUE(s().waitFor("Расчет"));
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitFor("режим"));  // the result submenu opened by itself
    s().settle();
  }
  void TearDown() override {
    if (screen_ && screen_->running()) {
      screen_->pressAlt('x');
      EXPECT_EQ(screen_->waitExit(), 0);
    }
  }
  PtyScreen& s() { return *screen_; }
  bool onGraphicsPage() const { return screen_->text().find(kHalfBlock) != std::string::npos; }
  // A block page is all half blocks: pages differ in their cells' colours.
  std::string colours() const {
    std::string out;
    for (int r = 0; r < screen_->rows(); ++r) {
      for (int c = 0; c < screen_->cols(); ++c) {
        const auto cell = screen_->cell(r, c);
        out += static_cast<char>(cell.fg & 0xFF);
        out += static_cast<char>(cell.bg & 0xFF);
      }
    }
    return out;
  }

  std::unique_ptr<PtyScreen> screen_;
};

TEST_F(PlotsE2E, F4WithTheDefaultsDrawsThePageAndReturnsToTheMenu) {
  std::vector<std::string> before;
  for (int r = 0; r < 25; ++r) before.push_back(s().row(r));
  s().press(Key::F4);
  ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
  s().settle();
  s().press(Key::Enter);  // "Построение", the default button
  ASSERT_TRUE(s().waitFor(kHalfBlock));
  s().settle();
  EXPECT_EQ(s().text().find(kRangeDialogTitle), std::string::npos);

  s().type(" ");
  ASSERT_TRUE(s().waitGone(kHalfBlock));
  s().settle();
  // The text screen is back: the menu bar, and the desktop below the result
  // submenu (the menu bar opens again with no submenu dropped).
  EXPECT_EQ(s().row(0), before[0]);
  for (int r = 14; r < 24; ++r) EXPECT_TRUE(s().row(r) == before[r]) << "row " << r;
  EXPECT_EQ(s().text().find(kRangeDialogTitle), std::string::npos);

  // The dialog opens again with the values it last held.
  s().press(Key::F4);
  ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
  s().settle();
  EXPECT_NE(s().row(1 + 16).find("80"), std::string::npos);
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kRangeDialogTitle));
}

TEST_F(PlotsE2E, OnePagePerSectionEachClosedByAKey) {
  s().press(Key::F4);
  ASSERT_TRUE(s().waitFor(kRangeDialogTitle));
  s().settle();
  s().press(Key::Up);  // the focus starts on the mode: one page per partial cascade
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitFor(kHalfBlock));
  s().settle();
  std::string previous = colours();
  for (int page = 2; page <= 5; ++page) {
    s().press(Key::Escape);  // Esc, too, only goes on to the next page
    s().settle(300);
    ASSERT_TRUE(onGraphicsPage()) << "page " << page;
    EXPECT_TRUE(colours() != previous) << "page " << page << " shows a new title and curve";
    previous = colours();
  }
  s().type("q");
  ASSERT_TRUE(s().waitGone(kHalfBlock));
  EXPECT_TRUE(s().waitFor("Данные"));
}

TEST_F(PlotsE2E, F5ThenF6RunsTheImpulseResponseWithTheKeyThatClosedTheStepResponse) {
  s().press(Key::F5);
  ASSERT_TRUE(s().waitFor(kHalfBlock));
  s().settle();
  const std::string stepPage = colours();

  s().press(Key::F6);  // closes the step response and reaches the menu bar
  s().settle(400);
  ASSERT_TRUE(onGraphicsPage());
  EXPECT_TRUE(colours() != stepPage) << "the impulse response is a different page";

  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kHalfBlock));
  EXPECT_TRUE(s().waitFor("Данные"));
}

TEST_F(PlotsE2E, AOneBitWordGivesAlert16ForBothResponses) {
  s().press(Key::F3);
  ASSERT_TRUE(s().waitFor("Установка режимов"));
  s().settle();
  // The word length field of the modes dialog (column 53, row 13): select
  // its text, replace it by 1, and confirm.
  s().sendRaw("\x1b[<0;54;14M\x1b[<0;54;14m");
  s().press(Key::Home);
  s().sendRaw("\x1b[1;2F");  // Shift-End
  s().press(Key::Backspace);
  s().type("1");
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone("Установка режимов"));
  s().settle();

  for (Key key : {Key::F5, Key::F6}) {
    s().press(key);
    ASSERT_TRUE(s().waitForRow(24, "Разрядность недостаточна для реализации фильтра"));
    EXPECT_FALSE(onGraphicsPage());
    s().settle();  // the alert discards keys typed before it waits
    s().press(Key::Enter);
    ASSERT_TRUE(s().waitGone("Разрядность недостаточна")) << s().text();
    s().settle();
  }
}

}  // namespace

namespace {

// With sixel graphics the page goes to the terminal as one sixel image; the
// text screen is back afterwards.
TEST(PlotsE2ESixel, TheStepResponseIsSentAsSixelAndTheMenuReturns) {
  PtyScreen s({binaryPath(), "--graphics", "sixel", "--printer", "/dev/null"});
  ASSERT_TRUE(s.waitFor("Данные"));
  s.press(Key::F2);
  ASSERT_TRUE(s.waitFor("Расчет"));
  s.press(Key::Enter);
  ASSERT_TRUE(s.waitFor("режим"));
  s.settle();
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

}  // namespace
