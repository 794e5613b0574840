/*
 * Turns plotted data into CsvTable rows of text, one function per plot kind, and a table into CSV
 * text. Every real goes through csvReal, so numbers, NaN and infinities are spelled the same way
 * in every table. magnitudeCsv does not read the pages but repeats the plot's own evaluation, so
 * its points fall at the plot's frequencies.
 */
#include "plots/plot_csv.hpp"

#include <cmath>
#include <cstdio>

#include "design/numeric.hpp"
#include "realise/realise.hpp"

namespace iir::plots {

namespace {

// Fields are joined as they are, without quoting.
std::string joined(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  return line;
}

}  // namespace

std::string csvReal(Real value) {
  // NaN and the infinities get fixed words instead of the printf spelling.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";  // also −0, which a root at the origin may be
  char buf[64];
  // %.21Lg gives 21 significant digits for a long double Real, without trailing zeros.
  std::snprintf(buf, sizeof buf, "%.21Lg", value);
  return buf;
}

std::string csvText(const CsvTable& table) {
  std::string text = joined(table.header) + '\n';
  for (const auto& row : table.rows) text += joined(row) + '\n';
  return text;
}

std::vector<CsvTable> magnitudeCsv(const FilterRecord& record, const MagnitudeRange& range, int n) {
  std::vector<CsvTable> tables;
  const int last = record.lastSection;
  // An empty result, not a table, when the record holds no valid last section or there are no
  // columns.
  if (last < 0 || last >= kSectionSlots || n <= 0) return tables;

  // The same evaluation as the plot's: the cosine form of the quantised
  // sections, the frequency advancing by repeated addition.
  const std::array<Sextet, kSectionSlots> cosine = cosineForm(record);
  const Real wlo = range.minf * kPi;
  // Example: minf 0, maxf 1 and n 4 give dw = π/4 and frequencies 0, 0.25, 0.5, 0.75 and 1, up to
  // the rounding of the repeated addition.
  const Real dw = (range.maxf * kPi - wlo) / n;
  // Mode 0 gives tables for the partial cascades 0..last; any other mode gives only the whole
  // cascade.
  for (int j = range.mode == 0 ? 0 : last; j <= last; ++j) {
    const std::span<const Sextet> partial = cascade(cosine, j);
    CsvTable table{{"frequency", "attenuation_db"}, {}};
    Real w = wlo;
    for (int p = 0; p <= n; ++p) {
      if (p > 0) w += dw;
      const Real F = squaredMagnitude(w, true, partial);
      // −10·log10 F; a squared magnitude of exactly 0 is an infinite loss.
      const Real db = F > 0 ? -10 * std::log10(F) : F == 0 ? HUGE_VALL : NAN;
      table.rows.push_back({csvReal(w / kPi), csvReal(db)});
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

CsvTable timeResponseCsv(const TimeResponse& response) {
  CsvTable table{{"n", "y"}, {}};
  for (std::size_t n = 0; n < response.samples.size(); ++n)
    table.rows.push_back({std::to_string(n), csvReal(response.samples[n])});
  return table;
}

CsvTable frequencyCurveCsv(const FrequencyCurve& curve, const std::string& valueName) {
  CsvTable table{{"frequency", valueName}, {}};
  // Stops at the shorter of the two vectors.
  for (std::size_t p = 0; p < curve.frequency.size() && p < curve.value.size(); ++p)
    table.rows.push_back({csvReal(curve.frequency[p]), csvReal(curve.value[p])});
  return table;
}

CsvTable poleZeroCsv(const std::vector<CascadeRoot>& quantised,
                     const std::vector<CascadeRoot>& exact) {
  CsvTable table{{"kind", "section", "real", "imaginary"}, {}};
  auto add = [&](const std::vector<CascadeRoot>& roots, const std::string& prefix) {
    for (const CascadeRoot& r : roots) {
      table.rows.push_back({prefix + (r.kind == RootKind::Zero ? "zero" : "pole"),
                            std::to_string(r.section), csvReal(r.z.re), csvReal(r.z.im)});
    }
  };
  add(quantised, "");
  // The exact roots follow all the quantised ones, told apart by the kind prefix.
  add(exact, "unquantised ");
  return table;
}

}  // namespace iir::plots
