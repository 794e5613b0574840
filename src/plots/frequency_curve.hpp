// A real-valued response against frequency (phase, group delay) on a page of
// its own: the frequency frame's x axis with a linear y scale spanning the
// curve, one point per pixel column.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "design/filter_record.hpp"
#include "gfx/canvas.hpp"

namespace iir::plots {

struct FrequencyCurve {
  std::vector<Real> frequency;  // fractions of the Nyquist frequency
  std::vector<Real> value;      // NaN where the response is undefined
};

// n + 1 frequencies from minf to maxf in n equal steps, each computed from
// its index (no accumulated rounding): the last one is maxf.
std::vector<Real> frequencyGrid(Real minf, Real maxf, int n);

// The y scale of a curve: its smallest and largest defined values; a flat
// (or wholly undefined) curve gets a scale of ±1 around its value, so that
// it is drawn across the middle of the plot area.
struct ValueScale {
  Real ymin = 0;
  Real ymax = 0;
};
ValueScale curveScale(const std::vector<Real>& values);

// Rows of the values in a plot area of height h: ymin on row h, ymax on row
// 0, clipped to -1 and h + 1 just outside it; none for an undefined value.
std::vector<std::optional<int>> curveRows(const std::vector<Real>& values, const ValueScale& scale,
                                          int h);

// The page: linear frame from minf to maxf and over the curve's scale, the
// curve in thick white lines (broken where it is undefined), finished.
void drawFrequencyCurvePage(gfx::Canvas& canvas, const FrequencyCurve& curve, Real minf, Real maxf,
                            std::string_view title, std::string_view yCaption);

// The x caption of every frequency page.
inline constexpr std::string_view kFrequencyCaption = "w * Fн";

}  // namespace iir::plots
