// Step and impulse responses of the quantised cascade, simulated sample by
// sample in extended precision.
#pragma once

#include <string>
#include <vector>

#include "design/filter_record.hpp"

namespace iir::plots {

// Up to 31 sections: the delay lines hold the input and one line per section.
inline constexpr int kDelayLines = 32;
inline constexpr int kMaxSamples = 502;

// "ПЕРЕХОДНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА" or "ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА".
std::string timeResponseTitle(bool step);

struct TimeResponse {
  std::vector<Real> samples;  // y[0..N]
  Real ymin = 1e10L;
  Real ymax = -1e10L;

  // False when the output never changed (the word is too short).
  bool varied() const { return ymax != ymin; }
};

// Output samples y[0..N] of the cascade 0..L for a unit step (step = true) or
// a unit impulse, from the quantised coefficients in the response table. A
// section is second order when its quantised b0 is exactly 1.
TimeResponse simulateTimeResponse(const FilterRecord& record, bool step, int N);

// Rounds the samples, then ymin and ymax, to the record's word length with
// the scale of the larger extreme, as the hardware would hold them.
void roundForDisplay(TimeResponse& response, int wordLength);

// Rows of the samples in a plot area of height h: ymin on row h, ymax on
// row 0. A response whose extremes coincide is drawn as a flat line in the
// middle. Every row is within [0, h].
std::vector<int> timeResponseRows(const TimeResponse& response, int h);

}  // namespace iir::plots
