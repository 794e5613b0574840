// The values of the plot range dialog, converted and checked against each
// other before they may reach the magnitude plot.
#pragma once

#include <cstdint>
#include <optional>

#include "plots/magnitude_plot.hpp"

namespace iir {
struct PlotSettingsRecord;
}

namespace iir::plots {

// Highest plotted frequency, in fractions of the Nyquist frequency: a
// Butterworth response is smooth enough to be worth following far along its
// periodic repetitions, the others are plotted up to twice the Nyquist
// frequency. approximation is the specification dialog's selector.
Real maxfLimit(std::uint16_t approximation);

// The range the texts describe when minf < maxf <= limit and 0 < maxy < 200;
// nothing when they contradict each other. A text that does not read as a
// number counts as 0.
std::optional<MagnitudeRange> acceptPlotRange(const PlotSettingsRecord& settings,
                                              std::uint16_t approximation);

// The same check on a range already read: the range when
// minf < maxf <= limit and 0 < maxy < 200, else nothing.
std::optional<MagnitudeRange> acceptPlotRange(const MagnitudeRange& range,
                                              std::uint16_t approximation);

}  // namespace iir::plots
