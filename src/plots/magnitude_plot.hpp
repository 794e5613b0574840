// Magnitude response of the quantised cascade in dB, page by page for the
// partial cascades 0..j or for the whole filter only.
#pragma once

#include <string>
#include <vector>

#include "design/filter_record.hpp"

namespace iir::plots {

// What the plot range dialog hands to the plot (already checked:
// minf < maxf, 0 < maxy < 200).
struct MagnitudeRange {
  Real minf = 0;   // fraction of the Nyquist frequency
  Real maxf = 1;   // fraction of the Nyquist frequency
  Real maxy = 80;  // dB at the bottom edge of the plot area
  int mode = 1;    // 0: one page per partial cascade, 1: the whole filter only
};

// One page: its title and the n + 1 rows of the curve, relative to the top
// of the plot area (rows -1 and h + 1 lie just outside it and are clipped).
struct MagnitudePage {
  std::string title;
  std::vector<int> rows;
};

// "АЧХ ФИЛЬТРА" for the whole cascade, "АЧХ 1-го ЗВЕНА" for the first
// section alone, "АЧХ <j+1> ЗВЕНЬЕВ" for the partial cascades between.
std::string magnitudeTitle(int j, int last);

// Row of a squared magnitude F on a plot of height h, with k the pixels per
// unit of -ln F. Finite and within [-1, h + 1] for every F and k.
int magnitudeRow(Real F, Real k, int h);

// The cosine form of the record's quantised sections,
// |c0 + c1·e^-jw + c2·e^-2jw|² = P0 + P1·cos w + P2·cos 2w for numerator and
// denominator, as the digital evaluator takes them (slots 0..S; the rest 0).
std::array<Sextet, kSectionSlots> cosineForm(const FilterRecord& record);

// Evaluates every page of the plot for a plot area of n + 1 columns and
// h + 1 rows.
std::vector<MagnitudePage> computeMagnitudePages(const FilterRecord& record, const MagnitudeRange& range,
                                                 int n, int h);

}  // namespace iir::plots
