#include "plots/frequency_curve.hpp"

#include <cmath>

#include "gfx/plot_frame.hpp"

namespace iir::plots {

std::vector<Real> frequencyGrid(Real minf, Real maxf, int n) {
  std::vector<Real> grid;
  if (n <= 0) return {minf};
  grid.reserve(static_cast<std::size_t>(n) + 1);
  for (int p = 0; p < n; ++p) grid.push_back(minf + (maxf - minf) * p / n);
  grid.push_back(maxf);
  return grid;
}

ValueScale curveScale(const std::vector<Real>& values) {
  bool any = false;
  ValueScale s;
  for (Real v : values) {
    if (!std::isfinite(v)) continue;
    if (!any || v < s.ymin) s.ymin = v;
    if (!any || v > s.ymax) s.ymax = v;
    any = true;
  }
  // A scale must span something: ±1 is wide enough to read the labels, and
  // a relative margin keeps a nearly flat curve from showing only its noise.
  const Real flat = 1e-9L * std::fmax(1, std::fmax(std::fabs(s.ymin), std::fabs(s.ymax)));
  if (s.ymax - s.ymin <= flat) {
    s.ymin -= 1;
    s.ymax += 1;
  }
  return s;
}

std::vector<std::optional<int>> curveRows(const std::vector<Real>& values, const ValueScale& scale,
                                          int h) {
  std::vector<std::optional<int>> rows;
  rows.reserve(values.size());
  const Real perUnit = h / (scale.ymax - scale.ymin);
  for (Real v : values) {
    if (std::isnan(v)) {
      rows.emplace_back();
      continue;
    }
    const Real row = h - (v - scale.ymin) * perUnit;
    if (row < -1) {
      rows.emplace_back(-1);
    } else if (row > h + 1) {
      rows.emplace_back(h + 1);
    } else {
      rows.emplace_back(static_cast<int>(std::nearbyint(row)));
    }
  }
  return rows;
}

void drawFrequencyCurvePage(gfx::Canvas& canvas, const FrequencyCurve& curve, Real minf, Real maxf,
                            std::string_view title, std::string_view yCaption) {
  const ValueScale scale = curveScale(curve.value);
  gfx::drawLinearFrame(canvas, minf, maxf, scale.ymin, scale.ymax, title, yCaption,
                       kFrequencyCaption);
  const std::vector<std::optional<int>> rows =
      curveRows(curve.value, scale, gfx::frameGeometry(canvas).ph);
  // One point per pixel column; an undefined point breaks the curve, and a
  // defined one between two undefined ones still shows as a dot.
  bool penDown = false;
  for (std::size_t p = 0; p < rows.size(); ++p) {
    const int x = static_cast<int>(p);
    if (!rows[p]) {
      penDown = false;
      continue;
    }
    if (!penDown) canvas.moveTo(x, *rows[p]);
    canvas.lineTo(x, *rows[p]);
    penDown = true;
  }
  gfx::finishPlot(canvas);
}

}  // namespace iir::plots
