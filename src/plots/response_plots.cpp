/*
 * Turns computed responses into plot pages and shows them. Each page is first described as a
 * gfx::PlotPage, a frame plus curve points laid out for a given frame geometry, and drawPage then
 * draws that description and finishes the plot. plotMagnitude and plotTimeResponse size their work
 * by the plot area of a canvas started on the output's adapter. They then call
 * output.startGraphics, draw, show and wait for a key on each page, and end with endGraphics.
 */
#include "plots/response_plots.hpp"

#include "gfx/plot_frame.hpp"

namespace iir::plots {

namespace {
constexpr std::string_view kMagnitudeYCaption = "H(jw), дБ";
constexpr std::string_view kMagnitudeXCaption = "w * Fн";

// The curve in the plot area, one point per entry, `step` pixels apart.
std::vector<std::pair<int, int>> curvePoints(const std::vector<int>& rows, int step) {
  std::vector<std::pair<int, int>> points;
  points.reserve(rows.size());
  // Point p lies at column p·step: with step 2, rows {r0, r1, r2} land at columns 0, 2 and 4.
  for (std::size_t p = 0; p < rows.size(); ++p) points.emplace_back(static_cast<int>(p) * step, rows[p]);
  return points;
}

void drawPage(gfx::Canvas& canvas, const gfx::PlotPage& page) {
  gfx::drawFrame(canvas, page.frame);
  gfx::drawCurve(canvas, page.curve);
  gfx::finishPlot(canvas);
}
}  // namespace

gfx::PlotPage describeMagnitudePage(const gfx::FrameGeometry& g, const MagnitudeRange& range,
                                    const MagnitudePage& page) {
  return {gfx::describeFrequencyFrame(g, range.minf, range.maxf, range.maxy, page.title,
                                      kMagnitudeYCaption, kMagnitudeXCaption),
          curvePoints(page.rows, 1)};
}

void drawMagnitudePage(gfx::Canvas& canvas, const MagnitudeRange& range,
                       const MagnitudePage& page) {
  drawPage(canvas, describeMagnitudePage(gfx::frameGeometry(canvas), range, page));
}

void plotMagnitude(FilterRecord& record, const MagnitudeRange& range, PlotOutput& output) {
  gfx::Canvas canvas = gfx::startGraphics(output.adapter());
  const gfx::FrameGeometry g = gfx::frameGeometry(canvas);
  // The pages are computed for the plot area's pixel size before the output switches to graphics.
  const std::vector<MagnitudePage> pages = computeMagnitudePages(record, range, g.pw, g.ph);
  output.startGraphics();
  for (std::size_t k = 0; k < pages.size(); ++k) {
    gfx::PlotPage page = describeMagnitudePage(g, range, pages[k]);
    // Numbering is 1-based: the second of three pages gets pageNumber 2 and pageCount 3.
    page.pageNumber = static_cast<int>(k) + 1;
    page.pageCount = static_cast<int>(pages.size());
    drawPage(canvas, page);
    output.showPage(canvas, page);
    // true consumes the key that closes each page, so unlike the time response's closing key it
    // does not reach the menu.
    output.waitForKey(true);
  }
  output.endGraphics();
}

gfx::PlotPage describeTimeResponsePage(const gfx::FrameGeometry& g, const TimeResponse& response,
                                       std::string_view title) {
  // last is the final sample's index, -1 when there are no samples.
  const int last = static_cast<int>(response.samples.size()) - 1;
  // One sample every second pixel column.
  return {gfx::describeTimeFrame(g, response.ymin, response.ymax, last, title),
          curvePoints(timeResponseRows(response, g.ph), 2)};
}

void drawTimeResponsePage(gfx::Canvas& canvas, const TimeResponse& response,
                          std::string_view title) {
  drawPage(canvas, describeTimeResponsePage(gfx::frameGeometry(canvas), response, title));
}

bool plotTimeResponse(const FilterRecord& record, bool step, PlotOutput& output) {
  gfx::Canvas canvas = gfx::startGraphics(output.adapter());
  const gfx::FrameGeometry g = gfx::frameGeometry(canvas);
  // Half the plot width, as samples are two columns apart: a 640-pixel area gives N = 320, so
  // samples 0..320 end at column 640.
  const int N = g.pw / 2;
  TimeResponse response = simulateTimeResponse(record, step, N);
  // The simulation is instant, so the graphics page is opened only once
  // there is something to draw.
  if (!response.varied()) return false;
  roundForDisplay(response, record.wordLength);
  output.startGraphics();
  const gfx::PlotPage page = describeTimeResponsePage(g, response, timeResponseTitle(step));
  drawPage(canvas, page);
  output.showPage(canvas, page);
  output.waitForKey(false);
  output.endGraphics();
  return true;
}

}  // namespace iir::plots
