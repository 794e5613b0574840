/*
 * Checks a magnitude plot range, given either as the texts stored in the settings record or as
 * numbers. The range is returned only when minf < maxf, maxf is within the approximation's limit
 * and 0 < maxy < 200.
 */
#include "plots/plot_range.hpp"

#include "core/number_syntax.hpp"
#include "session/settings.hpp"

namespace iir::plots {

namespace {
constexpr Real kButterworthMaxf = 1e9L;
constexpr Real kMaxf = 2;
constexpr Real kMaxAttenuation = 200;  // dB, exclusive
}  // namespace

Real maxfLimit(std::uint16_t approximation) {
  // Approximation selector 0 allows maxf up to 1e9; every other selector allows up to 2.
  return approximation == 0 ? kButterworthMaxf : kMaxf;
}

std::optional<MagnitudeRange> acceptPlotRange(const PlotSettingsRecord& settings,
                                              std::uint16_t approximation) {
  MagnitudeRange range;
  range.minf = numberValue(settings.minf);
  range.maxf = numberValue(settings.maxf);
  range.maxy = numberValue(settings.maxy);
  range.mode = settings.mode == 0 ? 0 : 1;
  return acceptPlotRange(range, approximation);
}

// Example: minf 0, maxf 2.5, maxy 80 is rejected for selector 1 and accepted for selector 0; minf
// itself has no lower bound here.
std::optional<MagnitudeRange> acceptPlotRange(const MagnitudeRange& range,
                                              std::uint16_t approximation) {
  const bool accepted = range.minf < range.maxf && range.maxf <= maxfLimit(approximation) &&
                        range.maxy > 0 && range.maxy < kMaxAttenuation;
  if (!accepted) return std::nullopt;
  return range;
}

}  // namespace iir::plots
