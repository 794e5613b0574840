// The three response graphs drawn on the plot frames: the magnitude response
// page by page, and the step or impulse response on one page.
#pragma once

#include "design/filter_record.hpp"
#include "gfx/canvas.hpp"
#include "plots/magnitude_plot.hpp"
#include "plots/plot_output.hpp"
#include "plots/time_response.hpp"

namespace iir::plots {

// One page of the magnitude response as a description: frequency frame and
// curve for a screen of geometry g.
gfx::PlotPage describeMagnitudePage(const gfx::FrameGeometry& g, const MagnitudeRange& range,
                                    const MagnitudePage& page);

// One page of the magnitude response: frequency frame and curve, finished
// (the whole screen is the drawing window again).
void drawMagnitudePage(gfx::Canvas& canvas, const MagnitudeRange& range, const MagnitudePage& page);

// The magnitude plot: every page is drawn, shown and closed by a key, which
// is consumed. The record is left as it was.
void plotMagnitude(FilterRecord& record, const MagnitudeRange& range, PlotOutput& output);

// The time response page, its samples already rounded for display.
gfx::PlotPage describeTimeResponsePage(const gfx::FrameGeometry& g, const TimeResponse& response,
                                       std::string_view title);
void drawTimeResponsePage(gfx::Canvas& canvas, const TimeResponse& response,
                          std::string_view title);

// The step (step = true) or impulse response on one page, closed by a key
// that stays waiting for the menu. Returns false, without showing anything,
// when the output never changed: the word is too short for the filter.
bool plotTimeResponse(const FilterRecord& record, bool step, PlotOutput& output);

}  // namespace iir::plots
