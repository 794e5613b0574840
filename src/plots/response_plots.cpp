#include "plots/response_plots.hpp"

#include "gfx/plot_frame.hpp"

namespace iir::plots {

namespace {
constexpr std::string_view kMagnitudeYCaption = "H(jw), дБ";
constexpr std::string_view kMagnitudeXCaption = "w * Fн";

// The curve in the plot area, one point per entry, `step` pixels apart.
void drawCurve(gfx::Canvas& canvas, const std::vector<int>& rows, int step) {
  if (rows.empty()) return;
  canvas.moveTo(0, rows[0]);
  for (std::size_t p = 1; p < rows.size(); ++p) canvas.lineTo(static_cast<int>(p) * step, rows[p]);
}
}  // namespace

void drawMagnitudePage(gfx::Canvas& canvas, const MagnitudeRange& range,
                       const MagnitudePage& page) {
  gfx::drawFrequencyFrame(canvas, range.minf, range.maxf, range.maxy, page.title,
                          kMagnitudeYCaption, kMagnitudeXCaption);
  drawCurve(canvas, page.rows, 1);
  gfx::finishPlot(canvas);
}

void plotMagnitude(const FilterRecord& record, const MagnitudeRange& range, PlotOutput& output) {
  gfx::Canvas canvas = gfx::startGraphics(output.adapter());
  const gfx::FrameGeometry g = gfx::frameGeometry(canvas);
  const std::vector<MagnitudePage> pages = computeMagnitudePages(record, range, g.pw, g.ph);
  output.startGraphics();
  for (const MagnitudePage& page : pages) {
    drawMagnitudePage(canvas, range, page);
    output.showPage(canvas);
    output.waitForKey(true);
  }
  output.endGraphics();
}

void drawTimeResponsePage(gfx::Canvas& canvas, const TimeResponse& response,
                          std::string_view title) {
  const int last = static_cast<int>(response.samples.size()) - 1;
  gfx::drawTimeFrame(canvas, response.ymin, response.ymax, last, title);
  // One sample every second pixel column.
  drawCurve(canvas, timeResponseRows(response, gfx::frameGeometry(canvas).ph), 2);
  gfx::finishPlot(canvas);
}

bool plotTimeResponse(const FilterRecord& record, bool step, PlotOutput& output) {
  gfx::Canvas canvas = gfx::startGraphics(output.adapter());
  const int N = gfx::frameGeometry(canvas).pw / 2;
  TimeResponse response = simulateTimeResponse(record, step, N);
  // The simulation is instant, so the graphics page is opened only once
  // there is something to draw.
  if (!response.varied()) return false;
  roundForDisplay(response, record.wordLength);
  output.startGraphics();
  drawTimeResponsePage(canvas, response, timeResponseTitle(step));
  output.showPage(canvas);
  output.waitForKey(false);
  output.endGraphics();
  return true;
}

}  // namespace iir::plots
