// The points of a plot as CSV, for the user's own tools: a header line, then
// one point per line, fields separated by commas, lines ending in LF. Reals
// carry 21 significant digits, enough to read an extended value back
// exactly; an undefined value is written "nan", an infinite one "inf".
#pragma once

#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "plots/frequency_curve.hpp"
#include "plots/magnitude_plot.hpp"
#include "plots/pole_zero_plot.hpp"
#include "plots/time_response.hpp"

namespace iir::plots {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::string csvReal(Real value);

// The table as text.
std::string csvText(const CsvTable& table);

// frequency,attenuation_db: the points of every magnitude page (one table
// per page, in the plot's order), at the very frequencies the plot
// evaluates, n + 1 per page. A zero of transmission is "inf" dB.
std::vector<CsvTable> magnitudeCsv(const FilterRecord& record, const MagnitudeRange& range, int n);

// n,y: the samples as the time response plots them.
CsvTable timeResponseCsv(const TimeResponse& response);

// frequency,<valueName>: a curve against frequency.
CsvTable frequencyCurveCsv(const FrequencyCurve& curve, const std::string& valueName);

// kind,section,real,imaginary: the quantised roots as "zero" and "pole", then
// the exact ones as "unquantised zero" and "unquantised pole".
CsvTable poleZeroCsv(const std::vector<CascadeRoot>& quantised,
                     const std::vector<CascadeRoot>& exact);

}  // namespace iir::plots
