// The plot range dialog on an in-memory screen, and plot pages shown on the
// terminal: the text screen set aside and restored, the keys that close the
// pages, and the hardcopy sent to the printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gfx/presenter.hpp"
#include "plot_screens/plot_range_dialog.hpp"
#include "plot_screens/terminal_plot_output.hpp"
#include "plots/response_plots.hpp"
#include "session/copy_channel.hpp"
#include "support/files.hpp"
#include "support/hand_record.hpp"
#include "support/screen_test.hpp"
#include "tui/program.hpp"
#include "tui/screen.hpp"

namespace iir::plots {
namespace {

using namespace iir::tui;

constexpr int kDialogTop = 1;  // the desktop starts on screen row 1

using ProgramTest = iir::testing::ScreenTest;

class PlotRangeDialogTest : public ProgramTest {
 protected:
  Command run(std::uint16_t approximation = 2) {
    PlotRangeDialog dialog(settings_, approximation);
    return program_->execView(dialog);
  }
  PlotSettingsRecord settings_;
};

TEST_F(PlotRangeDialogTest, OpensWithTheStoredValuesInItsLayout) {
  settings_.maxy = "60";
  probe([&] {
    EXPECT_TRUE(rowHas(*screen_, kDialogTop, "Ввод данных для построения графика"));
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 2, 23, 34),
              " Способ построения характеристики:");
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 4, "АЧХ строить отдельно для одного, двух"));
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 5, "АЧХ строить для всего фильтра целиком"));
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 9, " Выбор просматриваемого диапазона:"));
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 12, 13, 43),
              " минимальная частота * Fн [0..1],    minf =");
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 14, 13, 43),
              " максимальная частота * Fн [0..1],   maxf =");
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 16, 13, 43),
              " максимальное затухание, дБ,         maxy =");
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 12, 56, 11).find("0"), 1u);
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 14, 56, 11).find("1"), 1u);
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 16, 56, 11).find("60"), 1u);
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 20, "Меню"));
    EXPECT_TRUE(rowHas(*screen_, kDialogTop + 20, "Построение"));
    // The whole filter is chosen: the mark is on the second item.
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 5, 12, 5), " (•) ");
    EXPECT_EQ(screen_->cells().rowText(kDialogTop + 4, 12, 5), " ( ) ");
  });
  screen_->feedKey(kbEsc);
  EXPECT_EQ(run(), cmCancel);
}

TEST_F(PlotRangeDialogTest, KeepsEditedValuesAndModeAfterACancel) {
  // The focus starts on the mode cluster; Up chooses one page per section.
  screen_->feedKey(kbUp);
  screen_->feedKey(altKey(U'з'));
  screen_->feedKeys({kbEnd, kbBack, kbBack, U'6', U'0'});
  screen_->feedKey(altKey(U'м'));  // "Меню"
  EXPECT_EQ(run(), cmCancel);
  EXPECT_EQ(settings_.maxy, "60");
  EXPECT_EQ(settings_.mode, 0);

  probe([&] { EXPECT_EQ(screen_->cells().rowText(kDialogTop + 16, 56, 11).find("60"), 1u); });
  screen_->feedKey(kbEsc);
  run();
}

TEST_F(PlotRangeDialogTest, ContradictoryValuesRaiseAlert17AndTheDialogStays) {
  settings_.maxy = "200";
  screen_->feedCommand(cmOK);
  probe([&] { EXPECT_TRUE(rowHas(*screen_, 24, "Противоречие в данных")); });
  screen_->feedKey(kbEnter);  // answers the alert
  probe([&] { EXPECT_TRUE(rowHas(*screen_, kDialogTop, "Ввод данных для построения графика")); });
  screen_->feedKey(altKey(U'з'));
  screen_->feedKeys({kbEnd, kbBack, kbBack, kbBack, U'9', U'9'});
  screen_->feedCommand(cmOK);
  EXPECT_EQ(run(), cmOK);
  EXPECT_EQ(settings_.maxy, "99");
}

TEST_F(PlotRangeDialogTest, TheUpperFrequencyLimitFollowsTheApproximation) {
  settings_.maxf = "2.5";
  screen_->feedCommand(cmOK);  // refused for an elliptic design
  screen_->feedKey(kbEnter);
  screen_->feedKey(kbEsc);
  EXPECT_EQ(run(2), cmCancel);

  screen_->feedCommand(cmOK);  // accepted for Butterworth
  EXPECT_EQ(run(0), cmOK);
}

// --- pages on the terminal ---

class FakePresenter : public gfx::Presenter {
 public:
  explicit FakePresenter(MemoryScreen& screen)
      : Presenter(gfx::Backend::Text, -1), screen_(screen) {}
  bool show(const gfx::Canvas&, const gfx::PlotPage*) override {
    ++shown;
    if (!screen_.suspended()) ++shownOverText;
    return true;
  }
  bool clear() override {
    ++cleared;
    return true;
  }
  int shown = 0;
  int shownOverText = 0;
  int cleared = 0;

 private:
  MemoryScreen& screen_;
};

// A cascade of quantised digital sections, slots a2, a1, a0, b2, b1, b0.
using iir::testing::addSection;
using iir::testing::emptyCascade;

class TerminalPagesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    presenter_ = std::make_unique<FakePresenter>(*screen_);
    addSection(record_, 0.3L, -0.2L, 0.1L, 1, -0.9L, 0.4L);
    addSection(record_, 0.5L, 0, 0, 1, 0, 0);
  }
  std::unique_ptr<FakePresenter> presenter_;
  FilterRecord record_ = emptyCascade();
};

TEST_F(TerminalPagesTest, EveryMagnitudePageTakesOneKeyAndTheTextScreenComesBack) {
  screen_->feedKeys({kbEsc, U'x'});
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, nullptr);
  plotMagnitude(record_, {0, 1, 80, 0}, output);
  EXPECT_EQ(presenter_->shown, 2);
  EXPECT_EQ(presenter_->shownOverText, 0);
  EXPECT_EQ(presenter_->cleared, 1);
  EXPECT_FALSE(screen_->suspended());
  EXPECT_TRUE(screen_->scriptDone());  // both keys were read
  EXPECT_FALSE(program_->hasPendingEvent());
}

TEST_F(TerminalPagesTest, TheKeyThatClosesATimeResponseIsLeftForTheMenu) {
  screen_->feedKey(kbF6);
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, nullptr);
  ASSERT_TRUE(plotTimeResponse(record_, false, output));
  EXPECT_EQ(presenter_->shown, 1);
  EXPECT_FALSE(screen_->suspended());
  Event next;
  program_->getEvent(next);
  EXPECT_TRUE(next.isKey(kbF6));
}

class HardcopyTest : public TerminalPagesTest {
 protected:
  void SetUp() override {
    TerminalPagesTest::SetUp();
    path_ = folder_ / "printer";
    std::ofstream{path_};  // a printer that is a plain file reads as ready
    printer_ = std::make_unique<device::Printer>(path_.string());
    channel_ = std::make_unique<reports::CopyChannel>(settings_, *printer_, file_,
                                                      [](int, int) { return AlertAnswer::GiveUp; });
  }
  std::string printed() const { return ::iir::testing::slurp(path_); }

  ::iir::testing::ScratchFolder folder_{"iir_plots_printer_"};
  std::filesystem::path path_;
  ModeSettingsRecord settings_;
  device::ReportFile file_;
  std::unique_ptr<device::Printer> printer_;
  std::unique_ptr<reports::CopyChannel> channel_;
};

TEST_F(HardcopyTest, EveryPageIsPrintedWhileCopyToPrinterIsOn) {
  settings_.copy = kCopyToPrinter;
  // Keys typed while a page prints are read between the bands and ignored:
  // 60 bands a page, then the key that closes it.
  for (int page = 0; page < 2; ++page)
    for (int band = 0; band <= 60; ++band) screen_->feedKey(U'a' + band % 26);
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, channel_.get());
  plotMagnitude(record_, {0, 1, 80, 0}, output);
  const std::string bytes = printed();
  const std::string band =
      "\x1b"
      "L"
      "\x80\x02";  // 640 columns
  std::size_t bands = 0;
  for (std::size_t at = bytes.find(band); at != std::string::npos; at = bytes.find(band, at + 1))
    ++bands;
  EXPECT_EQ(bands, 2u * 60u);  // two pages of 60 bands on VGA
  EXPECT_EQ(bytes.substr(0, 3), "\x1b\x33\x18");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x1b\x32");
  EXPECT_TRUE(screen_->scriptDone());
}

TEST_F(HardcopyTest, EscBetweenBandsStopsThePrintoutButNotThePage) {
  settings_.copy = kCopyToPrinter;
  screen_->feedKeys({kbEsc, kbF5});  // Esc stops the printout, F5 closes the page
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, channel_.get());
  ASSERT_TRUE(plotTimeResponse(record_, true, output));
  EXPECT_EQ(printed(), "\x1b\x33\x18\x1b\x32");
  Event next;
  program_->getEvent(next);
  EXPECT_TRUE(next.isKey(kbF5));
}

// A failed printer write during a page's hardcopy raises an alert, which
// takes the text screen for its question; every alert is followed by the
// page again, on the suspended screen, and the page still waits for its key.
TEST_F(HardcopyTest, ThePageIsShownAgainAfterEveryAlertOfItsHardcopy) {
  settings_.copy = kCopyToPrinter;
  device::Printer full("/dev/full");
  int alerts = 0;
  reports::CopyChannel channel(settings_, full, file_, [&](int, int) {
    program_->resumeScreen();  // as the alert line does
    ++alerts;
    program_->suspendScreen();
    return alerts < 3 ? AlertAnswer::Retry : AlertAnswer::GiveUp;  // Enter twice, then Esc
  });
  screen_->feedKey(kbF5);
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, &channel);
  ASSERT_TRUE(plotTimeResponse(record_, true, output));
  EXPECT_EQ(alerts, 3);
  EXPECT_EQ(presenter_->shown, 1 + 3) << "the page, and the page again after each alert";
  EXPECT_EQ(presenter_->shownOverText, 0);
  EXPECT_FALSE(channel.copyToPrinter());
  Event next;
  program_->getEvent(next);
  EXPECT_TRUE(next.isKey(kbF5)) << "the key closed the page and is left for the menu";
}

TEST_F(HardcopyTest, NothingReachesThePrinterWithCopyOff) {
  screen_->feedKey(U' ');
  TerminalPlotOutput output(*program_, *presenter_, gfx::Adapter::Vga, channel_.get());
  ASSERT_TRUE(plotTimeResponse(record_, true, output));
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace iir::plots
