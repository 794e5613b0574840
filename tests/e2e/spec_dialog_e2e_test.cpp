// The specification dialog end to end: the real program in an 80 × 25
// pseudo-terminal, driven by keys, read from the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pty_screen.hpp"
#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;
using iir::test::binaryPath;
using iir::test::Key;
using iir::test::PtyScreen;

constexpr const char* kTitle = "Ввод данных для расчета фильтра";
// The dialog fills the desktop, which starts on screen row 1.
constexpr int kTop = 1;
constexpr int kEdgeRow1 = kTop + 14;
constexpr int kEdgeRow2 = kTop + 15;
constexpr int kBottomRow = 24;

bool has(const std::string& row, const std::string& text) {
  return row.find(text) != std::string::npos;
}

class SpecDialogE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<PtyScreen>(
        std::vector<std::string>{binaryPath(), "--printer", (dir_ / "printer.out").string()}, 25,
        80, std::vector<std::string>{}, dir_.string());
    ASSERT_TRUE(screen_->waitFor("Данные"));
    screen_->settle();
  }
  void TearDown() override {
    if (screen_ && screen_->running()) {
      screen_->press(Key::Escape);  // leaves an open dialog; on the menu bar it changes nothing
      screen_->settle();
      screen_->pressAlt('x');
      EXPECT_EQ(screen_->waitExit(), 0);
    }
    screen_.reset();
  }
  PtyScreen& s() { return *screen_; }

  void openDialog() {
    s().press(Key::F2);
    ASSERT_TRUE(s().waitFor(kTitle));
    s().settle();
  }
  // A low-pass specification with Fa = Fp (0.3), not yet confirmed.
  void enterContradiction() {
    openDialog();
    s().press(Key::Up);
    s().press(Key::Up);  // low-pass: Fa 0.2, Fp 0.3
    s().press(Key::Tab);
    s().press(Key::Tab);
    s().type("0.3");  // Fa = Fp
    s().settle();
  }

  // The text of an input field's cells (dialog bounds left..left+10).
  std::string field(int row, int left) const {
    const std::u32string cells = screen_->row32(row).substr(left, 11);
    std::string out;
    for (char32_t c : cells) {
      if (c != U' ') out += static_cast<char>(c);  // the numbers are ASCII
    }
    return out;
  }

  ::iir::testing::ScratchFolder scratch_{"iir_e2e_spec_"};
  fs::path dir_ = scratch_.path();
  std::unique_ptr<PtyScreen> screen_;
};

TEST_F(SpecDialogE2E, F2ShowsExactlyTheDefaults) {
  openDialog();
  EXPECT_TRUE(has(s().row(kTop + 5), "(•) полосовой")) << s().text();
  EXPECT_TRUE(has(s().row(kTop + 3), "( ) нижних частот"));
  EXPECT_TRUE(has(s().row(kTop + 11), "(•) эллиптическая"));
  EXPECT_TRUE(has(s().row(kTop + 9), "( ) Баттерворта"));
  EXPECT_TRUE(has(s().row(kEdgeRow1), "подавления слева,  Fa1="));
  EXPECT_TRUE(has(s().row(kEdgeRow2), "пропускания справа, Fp2="));
  EXPECT_EQ(field(kEdgeRow1, 28), "0.2");
  EXPECT_EQ(field(kEdgeRow1, 66), "0.3");
  EXPECT_EQ(field(kEdgeRow2, 28), "0.8");
  EXPECT_EQ(field(kEdgeRow2, 66), "0.7");
  EXPECT_EQ(field(kTop + 17, 60), "0.1");
  EXPECT_EQ(field(kTop + 18, 60), "45");
  // The band-pass picture: "↕ Ap" at picture column 23 of row 1.
  EXPECT_EQ(s().row32(kTop + 2).substr(32 + 23, 4), U"↕ Ap");
}

TEST_F(SpecDialogE2E, LowPassHidesTheSecondEdgeRowAndShowsItsPicture) {
  openDialog();
  s().press(Key::Up);
  s().press(Key::Up);
  ASSERT_TRUE(s().waitForRow(kEdgeRow1, "подавления,         Fa="));
  s().settle();
  EXPECT_TRUE(has(s().row(kEdgeRow1), "пропускания,         Fp="));
  EXPECT_FALSE(has(s().row(kEdgeRow2), "Fa2="));
  EXPECT_FALSE(has(s().row(kEdgeRow2), "Fp2="));
  EXPECT_EQ(field(kEdgeRow2, 28), "");
  EXPECT_EQ(s().row32(kTop + 1).substr(32, 35), U" ─────────────────────┐────────────");
  EXPECT_EQ(s().row32(kTop + 2).substr(32, 6), U"  Ap ↕");
  // Back to band-pass: the hidden texts come back unchanged.
  s().press(Key::Down);
  s().press(Key::Down);
  ASSERT_TRUE(s().waitForRow(kEdgeRow2, "подавления справа, Fa2="));
  s().settle();
  EXPECT_EQ(field(kEdgeRow2, 28), "0.8");
  EXPECT_EQ(field(kEdgeRow2, 66), "0.7");
}

TEST_F(SpecDialogE2E, ContradictionShowsAlert17AndTheDialogStays) {
  enterContradiction();
  const std::string statusRow = s().row(kBottomRow);
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "Противоречие в данных"));
  EXPECT_EQ(s().row(kBottomRow).find(" Противоречие в данных"), 0u);
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone("Противоречие в данных"));
  s().settle();
  EXPECT_EQ(s().row(kBottomRow), statusRow);
  EXPECT_TRUE(has(s().row(kTop), kTitle));
  EXPECT_EQ(field(kEdgeRow1, 28), "0.3");
  EXPECT_EQ(field(kEdgeRow1, 66), "0.3");
}

TEST_F(SpecDialogE2E, TheAlertLineSurvivesAResizeAndStillAnswersEnter) {
  enterContradiction();
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "Противоречие в данных"));
  // Too small for the layout, then large enough again: the dialog and the
  // alert come back at once, before any key.
  s().resize(10, 40);
  s().settle();
  s().resize(30, 100);
  s().settle();
  // Centred in the larger terminal: two rows down.
  EXPECT_TRUE(s().waitForRow(2 + kBottomRow, "Противоречие в данных"));
  EXPECT_TRUE(has(s().row(2 + kTop), kTitle));
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone("Противоречие в данных"));
  EXPECT_TRUE(s().waitForRow(2 + kBottomRow, "Tab(Shift-Tab)"));
}

TEST_F(SpecDialogE2E, DesignWithTheDefaultsOpensTheResultMenu) {
  openDialog();
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone(kTitle));
  ASSERT_TRUE(s().waitFor("коэф-ты ПЗУ"));
  EXPECT_TRUE(s().waitFor("режим"));
  // The result commands work: F7 shows the parameters.
  s().press(Key::Escape);
  s().press(Key::F7);
  EXPECT_TRUE(s().waitFor("Параметры рассчитанного фильтра"));
  s().press(Key::Escape);
}

TEST_F(SpecDialogE2E, TooManySectionsShowsAlert18AndTheDialogAgain) {
  openDialog();
  s().press(Key::Enter);  // a complete design first
  ASSERT_TRUE(s().waitFor("коэф-ты ПЗУ"));
  s().press(Key::Escape);
  s().settle();

  openDialog();
  // Butterworth band-pass with a very narrow lower transition band (order ≈ 110).
  s().press(Key::Tab);
  s().press(Key::Up);
  s().press(Key::Up);
  s().press(Key::Tab);
  s().type("0.29");
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitForRow(kBottomRow, "Количество звеньев больше 20"));
  s().press(Key::Enter);
  ASSERT_TRUE(s().waitGone("Количество звеньев больше 20"));
  ASSERT_TRUE(s().waitFor(kTitle));
  s().settle();
  EXPECT_EQ(field(kEdgeRow1, 28), "0.29");
  EXPECT_TRUE(has(s().row(kTop + 9), "(•) Баттерворта"));

  // The refused record is no design: the result commands stay dead.
  s().press(Key::Escape);
  ASSERT_TRUE(s().waitGone(kTitle));
  s().press(Key::F7);
  EXPECT_FALSE(s().waitFor("Параметры рассчитанного фильтра", 1000));
}

}  // namespace
