#include "plots/magnitude_plot.hpp"

#include <cmath>

#include "core/real.hpp"
#include "realise/realise.hpp"

namespace iir::plots {

namespace {

// Below this squared magnitude the point counts as a zero of transmission.
constexpr Real kZeroMagnitude = 1e-50L;
// Row value of a zero of transmission: far below any plot area.
constexpr Real kZeroRow = 1000;

// The cosine form of one triple c0, c1, c2 (in place).
void toCosineForm(Real& c0, Real& c1, Real& c2) {
  const Real p0 = c0 * c0 + c1 * c1 + c2 * c2;
  const Real p1 = 2 * c1 * (c0 + c2);
  const Real p2 = 2 * c0 * c2;
  c0 = p0;
  c1 = p1;
  c2 = p2;
}

}  // namespace

std::string magnitudeTitle(int j, int last) {
  if (j == last) return "АЧХ ФИЛЬТРА";
  if (j == 0) return "АЧХ 1-го ЗВЕНА";
  return "АЧХ " + std::to_string(j + 1) + " ЗВЕНЬЕВ";
}

int magnitudeRow(Real F, Real k, int h) {
  // v is the attenuation -10·log10 F in pixels; a NaN (from a degenerate
  // section) fails the first test and lands below the plot like a zero.
  // An exact 0 dB stays on row 0 even when k has overflowed to infinity.
  Real v = kZeroRow;
  if (F > kZeroMagnitude) {
    const Real lnF = std::log(F);
    v = lnF == 0 ? 0 : -k * lnF;
  }
  // Clip before converting: with a tiny maxy, v may be far beyond int range.
  if (v < -1) return -1;
  if (v > h || std::isnan(v)) return h + 1;
  return static_cast<int>(std::nearbyint(v));
}

std::array<Sextet, kSectionSlots> cosineForm(const FilterRecord& record) {
  std::array<Sextet, kSectionSlots> table{};
  for (int i = 0; i <= record.lastSection && i < kSectionSlots; ++i) {
    Sextet& s = table[i];
    s = record.quantised[i];
    toCosineForm(s[kNum0], s[kNum1], s[kNum2]);
    toCosineForm(s[kDen0], s[kDen1], s[kDen2]);
  }
  return table;
}

std::vector<MagnitudePage> computeMagnitudePages(const FilterRecord& record, const MagnitudeRange& range,
                                                 int n, int h) {
  std::vector<MagnitudePage> pages;
  const int last = record.lastSection;
  if (last < 0 || last >= kSectionSlots || n <= 0 || h <= 0) return pages;

  const std::array<Sextet, kSectionSlots> cosine = cosineForm(record);
  const Real wlo = range.minf * kPi;
  const Real whi = range.maxf * kPi;
  const Real dw = (whi - wlo) / n;
  // 10/ln 10 turns -ln F into dB; h/maxy turns dB into pixels.
  const Real k = (10 / std::log(10.0L)) * h / range.maxy;

  for (int j = range.mode == 0 ? 0 : last; j <= last; ++j) {
    const std::span<const Sextet> partial = cascade(cosine, j);
    MagnitudePage page;
    page.title = magnitudeTitle(j, last);
    page.rows.reserve(n + 1);
    // The frequency advances by repeated addition, so the last point sits at
    // whi only up to the rounding of n additions.
    Real w = wlo;
    page.rows.push_back(magnitudeRow(squaredMagnitude(w, true, partial), k, h));
    for (int p = 1; p <= n; ++p) {
      w += dw;
      page.rows.push_back(magnitudeRow(squaredMagnitude(w, true, partial), k, h));
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace iir::plots
