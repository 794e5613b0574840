#include "plots/time_response.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "realise/realise.hpp"

namespace iir::plots {

namespace {

// Current value, the one before and the one before that.
struct DelayLine {
  Real now = 0;
  Real before = 0;
  Real beforeThat = 0;

  void shift() {
    beforeThat = before;
    before = now;
  }
};

}  // namespace

std::string timeResponseTitle(bool step) {
  return step ? "ПЕРЕХОДНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА" : "ИМПУЛЬСНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА";
}

TimeResponse simulateTimeResponse(const FilterRecord& record, bool step, int N) {
  TimeResponse out;
  const int last = record.lastSection;
  if (last < 0 || last >= kDelayLines - 1 || N < 0) return out;
  N = std::min(N, kMaxSamples - 1);

  // Line 0 is the input x[n]; line i + 1 is the output of section i.
  std::array<DelayLine, kDelayLines> lines{};
  lines[0].now = 1;
  out.samples.reserve(N + 1);

  for (int n = 0; n <= N; ++n) {
    for (int i = 0; i <= last; ++i) {
      // Digital slots hold the coefficients of z^-2, z^-1, z^0 in that order.
      const Sextet& c = record.quantised[i];
      const Real a2 = c[kNum0], a1 = c[kNum1], a0 = c[kNum2];
      const Real b2 = c[kDen0], b1 = c[kDen1], b0 = c[kDen2];
      const DelayLine& x = lines[i];
      DelayLine& y = lines[i + 1];
      y.shift();
      // The order of the operations is part of the result: the hardware
      // accumulates the products in exactly this sequence.
      if (b0 == 1) {
        y.now = (((a2 * x.beforeThat + a1 * x.before) + a0 * x.now) - b2 * y.beforeThat) -
                b1 * y.before;
      } else {
        // First order: H(z) = (a1 + a2·z^-1) / (1 + b2·z^-1).
        y.now = (a2 * x.before + a1 * x.now) - b2 * y.before;
      }
    }
    const Real yn = lines[last + 1].now;
    out.samples.push_back(yn);
    if (yn > out.ymax) out.ymax = yn;
    if (yn < out.ymin) out.ymin = yn;
    lines[0].shift();
    lines[0].now = step ? 1 : 0;
  }
  return out;
}

void roundForDisplay(TimeResponse& response, int wordLength) {
  const Real m =
      std::fabs(response.ymin) >= std::fabs(response.ymax) ? response.ymin : response.ymax;
  if (m == 0 || !std::isfinite(m)) return;
  // E = floor(log2 |M|) + 1: the integer bits the largest sample needs.
  const int E = std::ilogb(m) + 1;
  std::int64_t valuesOnly = 1;
  for (Real& y : response.samples) Q(wordLength, E, y, valuesOnly);
  Q(wordLength, E, response.ymin, valuesOnly);
  Q(wordLength, E, response.ymax, valuesOnly);
}

std::vector<int> timeResponseRows(const TimeResponse& response, int h) {
  std::vector<int> rows;
  rows.reserve(response.samples.size());
  const Real span = response.ymax - response.ymin;
  // Rounding to a very short word can merge the extremes of an output that
  // did vary; the scale h / span is then undefined and the curve is flat.
  const bool flat = !(span > 0) || !std::isfinite(span);
  const Real s = flat ? 0 : h / span;
  for (const Real y : response.samples) {
    if (flat) {
      rows.push_back(h / 2);
      continue;
    }
    Real v = std::nearbyint((y - response.ymin) * s);
    // Samples lie between the extremes; the clamp only guards NaN and the
    // last bit of rounding.
    if (!(v >= 0)) v = 0;
    if (v > h) v = h;
    rows.push_back(h - static_cast<int>(v));
  }
  return rows;
}

}  // namespace iir::plots
