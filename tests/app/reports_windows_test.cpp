// The report windows on an in-memory screen: what each window shows, what
// its copies hold, paging through the ROM map and scrolling a long table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "report_text/cp866.hpp"
#include "report_text/report_lines.hpp"
#include "reports/result_window.hpp"
#include "reports/text_reports.hpp"
#include "session/copy_channel.hpp"
#include "support/files.hpp"
#include "support/screen_test.hpp"
#include "tui/program.hpp"
#include "tui/text.hpp"

namespace iir::reports {
namespace {

namespace fs = std::filesystem;
using tui::MemoryScreen;

using ::iir::testing::slurp;

// Always reports ready, so copies in these tests never prompt.
class ReadyPrinter : public device::PrinterStatusSource {
 public:
  std::uint8_t status() override { return device::kStatusReady; }
};

// The desktop starts at screen row 1; a result window's interior row r is
// screen row r + 1 and its line columns 1..77 are screen columns 1..77.
std::u32string shownLine(const MemoryScreen& screen, int interiorRow) {
  // Converts the screen row and keeps kLineWidth cells starting at column 1, just inside the
  // window's left edge.
  return tui::toU32(screen.rowText(interiorRow + 1)).substr(1, kLineWidth);
}

// Puts the text into a blank line of kLineWidth cells at offset (kLineWidth - size) / 2, rounded
// down. With the 77 columns noted above, a 10-cell text starts at offset 33.
std::u32string centred(std::u32string_view text) {
  std::u32string row(kLineWidth, U' ');
  row.replace((kLineWidth - text.size()) / 2, text.size(), text);
  return row;
}

class ReportWindowsTest : public iir::testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::ofstream(dir_ / "printer").close();
    printer_ = std::make_unique<device::Printer>((dir_ / "printer").string());
    printer_->setStatusSource(std::make_unique<ReadyPrinter>());
    // The alert callback gives up at once. With a printer that is always ready and a writable
    // file, no alert is expected.
    channel_ = std::make_unique<CopyChannel>(settings_, *printer_, file_,
                                             [](int, int) { return AlertAnswer::GiveUp; });
    ASSERT_EQ(file_.create((dir_ / "vord.out").string()), 0);
    // Both copies are on by default, so each test can check both targets. The test that wants no
    // copies clears the flags itself.
    settings_.copy = kCopyToPrinter | kCopyToFile;
  }

  // A refused design fails the test without stopping it, and the record is still returned.
  static FilterRecord design(Approximation a, FilterType type, Edges e, Real ap, Real aa) {
    auto record = designFilter(a, type, e, ap, aa);
    EXPECT_FALSE(record.refused());
    return record;
  }

  std::string fileCopy() { return slurp(dir_ / "vord.out"); }
  std::string printerCopy() { return slurp(dir_ / "printer"); }
  // The expected contents of either copy: the report's file form converted to code page 866 bytes.
  static std::string cp866(const text::Report& r) { return text::toCp866(text::fileForm(r)); }

  ::iir::testing::ScratchFolder scratch_{"iir_windows_"};
  fs::path dir_ = scratch_.path();
  ModeSettingsRecord settings_;
  device::ReportFile file_;
  std::unique_ptr<device::Printer> printer_;
  std::unique_ptr<CopyChannel> channel_;
};

const Edges kDefaultEdges{0.2L, 0.8L, 0.3L, 0.7L};

// Every report line must appear centred on its own interior row. The file copy equals the whole
// report, and the printer copy has the initialise bytes in front.
TEST_F(ReportWindowsTest, ParametersWindowShowsEveryLineCentredAtItsRow) {
  const auto record =
      design(Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45);
  const text::Report report = text::parametersReport(record);
  ASSERT_EQ(report.pages.size(), 1u);
  bool probed = false;
  screen_->feedProbe([&] {
    probed = true;
    EXPECT_NE(screen_->rowText(1).find("Параметры рассчитанного фильтра"), std::string::npos);
    for (const text::Line& line : report.pages[0].lines) {
      EXPECT_EQ(shownLine(*screen_, line.row), centred(line.text)) << "row " << line.row;
    }
    EXPECT_EQ(shownLine(*screen_, 4), centred(U""));  // rows nobody put stay blank
  });
  screen_->feedKey(tui::kbEsc);
  showParametersReport(program_->desktop(), *channel_, record);
  EXPECT_TRUE(probed);
  EXPECT_TRUE(screen_->scriptDone());
  EXPECT_EQ(fileCopy(), cp866(report));
  EXPECT_EQ(printerCopy(), "\x1B\x40\r\n" + cp866(report));
}

// With copy at 0 the window still opens and closes on Esc, but nothing is written to either
// target.
TEST_F(ReportWindowsTest, WithBothFlagsOffOnlyTheWindowIsFilled) {
  settings_.copy = 0;
  const auto record =
      design(Approximation::Butterworth, FilterType::LowPass, {0.4L, 0, 0.3L, 0}, 1, 20);
  screen_->feedKey(tui::kbEsc);
  showCoefficientTable(program_->desktop(), *channel_, record);
  EXPECT_EQ(fileCopy(), "");
  EXPECT_EQ(printerCopy(), "");
}

// More than 20 sections make the table scroll. Row 1 keeps the header, rows 2 to 21 show 20
// sections, and an arrow in column 78 marks more below or above. End, Up and Home move through the
// table.
TEST_F(ReportWindowsTest, LongCoefficientTableScrollsAndItsCopiesHoldEverySection) {
  const auto record = design(Approximation::Butterworth, FilterType::BandPass,
                             {0.2L, 0.8L, 0.25L, 0.75L}, 0.1L, 60);
  ASSERT_GT(record.lastSection, 19) << "the fixture must not fit the window";
  const text::Report report = text::coefficientTable(record);
  const auto& lines = report.pages[0].lines;
  // A section's report row is its index plus 2, so -1 picks the header on row 1. A row with no
  // line gives an empty text.
  auto sectionLine = [&](int i) {
    for (const auto& l : lines)
      if (l.row == i + 2) return l.text;
    return std::u32string();
  };
  const int last = record.lastSection;
  screen_->feedProbe([&] {
    EXPECT_EQ(shownLine(*screen_, 1), centred(sectionLine(-1)));  // header
    EXPECT_EQ(shownLine(*screen_, 21), centred(sectionLine(19)));
    EXPECT_EQ(tui::toU32(screen_->rowText(21 + 1))[78], tui::kArrowDown);
  });
  screen_->feedKey(tui::kbEnd);
  screen_->feedProbe([&] {
    EXPECT_EQ(shownLine(*screen_, 1), centred(sectionLine(-1)));  // the header stays
    EXPECT_EQ(shownLine(*screen_, 21), centred(sectionLine(last)));
    EXPECT_EQ(shownLine(*screen_, 2), centred(sectionLine(last - 19)));
    EXPECT_EQ(tui::toU32(screen_->rowText(2 + 1))[78], tui::kArrowUp);
  });
  screen_->feedKey(tui::kbUp);
  screen_->feedProbe([&] { EXPECT_EQ(shownLine(*screen_, 21), centred(sectionLine(last - 1))); });
  screen_->feedKey(tui::kbHome);
  screen_->feedProbe([&] { EXPECT_EQ(shownLine(*screen_, 2), centred(sectionLine(0))); });
  screen_->feedKey(tui::kbEsc);
  showCoefficientTable(program_->desktop(), *channel_, record);
  EXPECT_TRUE(screen_->scriptDone());
  EXPECT_EQ(fileCopy(), cp866(report));
  // The copy has the heading, the header and one line per section.
  const std::string copy = fileCopy();
  // Sections run from 0 to last, so last + 1 section lines plus the heading and the header make
  // last + 3 newlines.
  EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), last + 3);
}

// The ROM map shows one page per section: Enter continues and Esc ends the report. Only the pages
// shown, here sections 0 and 1, reach the file and the printer.
TEST_F(ReportWindowsTest, RomMapPagesOnContinueAndStopsAtExit) {
  const auto record =
      design(Approximation::Elliptic, FilterType::BandPass, kDefaultEdges, 0.1L, 45);
  ASSERT_GE(record.lastSection, 2);
  const text::Report report = text::romMapReport(record);
  // Continue (Enter, the default button) on section 0, then exit on 1.
  screen_->feedProbe([&] {
    EXPECT_NE(screen_->rowText(1).find("Карта прошивки ПЗУ фильтра. Звено 0"), std::string::npos);
    EXPECT_NE(screen_->rowText(21).find("Выход"), std::string::npos);
    EXPECT_NE(screen_->rowText(21).find("Продолжить"), std::string::npos);
    for (const text::Line& line : report.pages[0].lines) {
      // Heading lines are left out of the row check; the title row is checked for the section
      // number instead.
      if (!line.isHeading()) {
        EXPECT_EQ(shownLine(*screen_, line.row), centred(line.text));
      }
    }
  });
  screen_->feedKey(tui::kbEnter);
  screen_->feedProbe([&] { EXPECT_NE(screen_->rowText(1).find("Звено 1"), std::string::npos); });
  screen_->feedKey(tui::kbEsc);
  showRomMapReport(program_->desktop(), *channel_, record);
  EXPECT_TRUE(screen_->scriptDone());
  text::Report firstTwo;
  firstTwo.pages.assign(report.pages.begin(), report.pages.begin() + 2);
  EXPECT_EQ(fileCopy(), cp866(firstTwo));
  EXPECT_EQ(printerCopy(), "\x1B\x40\r\n" + cp866(firstTwo));
}

// Pressing Enter once per page moves past the last section, which ends the report with every page
// copied.
TEST_F(ReportWindowsTest, RomMapContinueOnTheLastSectionEndsTheReport) {
  const auto record =
      design(Approximation::Butterworth, FilterType::LowPass, {0.5L, 0, 0.2L, 0}, 3, 20);
  const text::Report report = text::romMapReport(record);
  for (std::size_t i = 0; i < report.pages.size(); ++i) screen_->feedKey(tui::kbEnter);
  showRomMapReport(program_->desktop(), *channel_, record);
  EXPECT_TRUE(screen_->scriptDone());
  EXPECT_EQ(fileCopy(), cp866(report));
}

}  // namespace
}  // namespace iir::reports
