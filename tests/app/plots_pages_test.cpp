// The response plots drawn on pages and handed to an output: page count,
// keys, the curve's pixels, and the refusal of a constant output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/design_filter.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/text_page.hpp"
#include "plots/response_plots.hpp"
#include "realise/realise.hpp"
#include "support/hand_record.hpp"

namespace iir::plots {
namespace {

class RecordingOutput : public PlotOutput {
 public:
  explicit RecordingOutput(gfx::Adapter a = gfx::Adapter::Vga) : adapter_(a) {}
  gfx::Adapter adapter() const override { return adapter_; }
  void startGraphics() override { events.push_back("start"); }
  void endGraphics() override { events.push_back("end"); }
  void showPage(const gfx::Canvas& page) override {
    events.push_back("page");
    pages.push_back(page);
  }
  void waitForKey(bool consume) override { events.push_back(consume ? "key" : "peek"); }

  std::vector<std::string> events;
  std::vector<gfx::Canvas> pages;

 private:
  gfx::Adapter adapter_;
};

// A cascade of quantised digital sections, slots a2, a1, a0, b2, b1, b0.
using iir::testing::addSection;
using iir::testing::emptyCascade;

// The dialogs' default specification: elliptic band-pass 0.2/0.3/0.7/0.8,
// Ap 0.1 dB, Aa 45 dB.
FilterRecord defaultDesign() {
  return designFilter(Approximation::Elliptic, FilterType::BandPass, Edges{0.2L, 0.8L, 0.3L, 0.7L},
                      0.1L, 45);
}

TEST(MagnitudePlot, ModeZeroOnTheDefaultDesignShowsFivePagesEachClosedByAKey) {
  auto record = defaultDesign();
  ASSERT_EQ(record.lastSection, 4);
  const auto response = record.quantised;
  RecordingOutput out;
  plotMagnitude(record, {0, 1, 80, 0}, out);
  std::vector<std::string> expected{"start"};
  for (int j = 0; j < 5; ++j) expected.insert(expected.end(), {"page", "key"});
  expected.push_back("end");
  EXPECT_EQ(out.events, expected);
  // The record is as it was: the whole filter, the quantised coefficients.
  EXPECT_EQ(record.lastSection, 4);
  EXPECT_EQ(record.quantised, response);

  const auto titles = computeMagnitudePages(record, {0, 1, 80, 0}, 479, 359);
  ASSERT_EQ(titles.size(), 5u);
  EXPECT_EQ(titles[0].title, "АЧХ 1-го ЗВЕНА");
  EXPECT_EQ(titles[3].title, "АЧХ 4 ЗВЕНЬЕВ");
  EXPECT_EQ(titles[4].title, "АЧХ ФИЛЬТРА");
}

TEST(MagnitudePlot, TheDefaultBandPassPassesTheMiddleAndStopsTheEdges) {
  auto record = defaultDesign();
  const auto pages = computeMagnitudePages(record, {0, 1, 80, 1}, 479, 359);
  ASSERT_EQ(pages.size(), 1u);
  const auto& rows = pages[0].rows;
  // Columns p are at p/479 of the Nyquist frequency. 0.1 dB ripple is under
  // half a pixel; 45 dB is 202 pixels down.
  for (int p : {144, 200, 240, 280, 335}) EXPECT_LE(rows[p], 1) << p;
  for (int p : {0, 50, 95, 384, 430, 479}) EXPECT_GE(rows[p], 200) << p;
}

TEST(MagnitudePlot, TheCurveRunsOnItsRowInThePlotArea) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.1L, 0, 0, 1, 0, 0);  // 20 dB everywhere: row 90 at maxy 80
  RecordingOutput out;
  plotMagnitude(r, {0, 1, 80, 1}, out);
  ASSERT_EQ(out.pages.size(), 1u);
  const gfx::Canvas& page = out.pages[0];
  const gfx::FrameGeometry g = gfx::frameGeometry(page);
  const int top = g.y0 - g.ph;
  for (int x = g.x0 + 10; x <= g.x0 + g.pw; x += 37) {
    EXPECT_EQ(page.at(x, top + 90), gfx::kWhite) << x;
    EXPECT_EQ(page.at(x, top + 89), gfx::kWhite) << x;  // three pixels wide
    EXPECT_EQ(page.at(x, top + 91), gfx::kWhite) << x;
    EXPECT_NE(page.at(x, top + 93), gfx::kWhite) << x;
  }
  // Nothing white right of the plot area: the curve is clipped to it.
  for (int y = 0; y <= page.maxY(); ++y) EXPECT_NE(page.at(g.x0 + g.pw + 2, y), gfx::kWhite);
}

// On a text page the stop band reads where it lies: the low-pass elliptic
// Fa 0.35, Fp 0.25, Ap 0.5, Aa 50 (which achieves about 64 dB) has the tops
// of its stop-band lobes on the row of the 64 dB label, at every size.
TEST(MagnitudePlot, OnATextPageTheStopBandLobesSitOnTheirLabelsRow) {
  auto record = designFilter(Approximation::Elliptic, FilterType::LowPass,
                             Edges{0.35L, 0, 0.25L, 0}, 0.5L, 50);
  const gfx::FrameGeometry g = gfx::frameGeometry(gfx::Canvas(gfx::Adapter::Vga));
  const MagnitudeRange range{0, 1, 80, 1};
  const auto pages = computeMagnitudePages(record, range, g.pw, g.ph);
  ASSERT_EQ(pages.size(), 1u);
  const gfx::PlotPage page = describeMagnitudePage(g, range, pages[0]);
  // The lobe tops: the least attenuation beyond the stop-band edge.
  const int stopEdge = static_cast<int>(0.35 * g.pw) + 2;
  const int top = *std::min_element(pages[0].rows.begin() + stopEdge, pages[0].rows.end());
  ASSERT_NEAR(top * 80.0 / g.ph, 64, 0.5) << "the lobes reach about 64 dB";
  for (auto [cols, rows] : {std::pair{80, 25}, {120, 40}, {200, 60}}) {
    const gfx::TextPage text = gfx::composeTextPage(page, cols, rows);
    const gfx::TextPageLayout l = gfx::textPageLayout(page.frame, cols, rows);
    int labelRow = -1;
    int lobeRow = -1;
    for (int r = 0; r < l.pageRows; ++r) {
      if (text.rowText(r).starts_with(" 64.00000")) labelRow = r;
      // The first row, from the top, with curve cells right of the edge.
      for (int c = l.axisCol + (l.rightCol - l.axisCol) * 36 / 100; c <= l.rightCol; ++c)
        if (lobeRow < 0 && text.at(c, r).fg == gfx::kWhite) lobeRow = r;
    }
    ASSERT_GE(labelRow, 0) << "the 64 dB label, " << cols << "x" << rows;
    EXPECT_EQ(lobeRow, labelRow) << cols << "x" << rows;
  }
}

TEST(MagnitudePlot, ATinyMaxyClipsToTheEdgesOfThePlotArea) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.25L, 0.5L, 0.25L, 1, -0.5L, 0.3L);
  RecordingOutput out;
  plotMagnitude(r, {0, 1, 1e-300L, 1}, out);
  ASSERT_EQ(out.pages.size(), 1u);
  // Every point lies on row -1 or h + 1, outside the area: no curve pixel
  // except where the 3-pixel line reaches into the edge row.
  const gfx::Canvas& page = out.pages[0];
  const gfx::FrameGeometry g = gfx::frameGeometry(page);
  for (int y = g.y0 - g.ph + 1; y < g.y0 - 1; ++y)
    EXPECT_NE(page.at(g.x0 + 240, y), gfx::kWhite) << y;
}

TEST(TimeResponsePlot, OnePageWhoseKeyIsLeftForTheMenu) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.3L, -0.2L, 0.1L, 1, -0.9L, 0.4L);
  r.wordLength = 63;
  for (bool step : {true, false}) {
    RecordingOutput out;
    EXPECT_TRUE(plotTimeResponse(r, step, out));
    EXPECT_EQ(out.events, (std::vector<std::string>{"start", "page", "peek", "end"}));
  }
}

TEST(TimeResponsePlot, EGAPagesHaveTheSameSampleCount) {
  FilterRecord r = emptyCascade();
  addSection(r, 0.3L, -0.2L, 0.1L, 1, -0.9L, 0.4L);
  RecordingOutput out(gfx::Adapter::Ega);
  ASSERT_TRUE(plotTimeResponse(r, false, out));
  ASSERT_EQ(out.pages.size(), 1u);
  EXPECT_EQ(out.pages[0].height(), 350);
  EXPECT_EQ(simulateTimeResponse(r, false, 479 / 2).samples.size(), 240u);
}

TEST(TimeResponsePlot, AOneBitWordLeavesNothingToDraw) {
  auto record = defaultDesign();
  record = quantised(record, 1);
  for (int i = 0; i <= record.lastSection; ++i)
    for (int slot : {kNum0, kNum1, kNum2}) ASSERT_EQ(record.quantised[i][slot], 0);
  for (bool step : {true, false}) {
    RecordingOutput out;
    EXPECT_FALSE(plotTimeResponse(record, step, out));
    EXPECT_TRUE(out.events.empty());
  }
}

TEST(TimeResponsePlot, TheImpulseResponseOfTheDefaultDesignDecays) {
  auto record = defaultDesign();
  const TimeResponse t = simulateTimeResponse(record, false, 239);
  ASSERT_TRUE(t.varied());
  Real tail = 0;
  for (int n = 200; n <= 239; ++n) tail = std::max(tail, std::fabs(t.samples[n]));
  EXPECT_LT(tail, 1e-3L * std::max(std::fabs(t.ymax), std::fabs(t.ymin)));
  // A band-pass passes no DC: the step response settles back near zero.
  const TimeResponse s = simulateTimeResponse(record, true, 239);
  EXPECT_LT(std::fabs(s.samples.back()), 1e-2L);
}

}  // namespace
}  // namespace iir::plots
