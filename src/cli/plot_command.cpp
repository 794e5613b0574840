/*
 * The `plot` subcommand: it checks the plot options, designs the filter at the asked word length,
 * draws one plot kind into pages held in memory and writes them as PNG files and their points as
 * CSV, all at once or not at all. runPlot drives the path: readSpecOptions gives the
 * specification, the entry of kPlotKinds named by the kind decides which range options apply and
 * which draw function runs, and that function fills the PageCollector's pages and the CSV tables.
 * pagePath then numbers the files when there are several. runPlotBatch only parses argv with CLI11
 * into PlotOptions and hands them to runPlot.
 */
#include "cli/plot_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <vector>

#include "cli/output_files.hpp"
#include "cli/refusal.hpp"
#include "core/number_syntax.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"
#include "plots/cascade_polynomials.hpp"
#include "plots/frequency_curve.hpp"
#include "plots/group_delay_plot.hpp"
#include "plots/phase_plot.hpp"
#include "plots/plot_csv.hpp"
#include "plots/plot_range.hpp"
#include "plots/pole_zero_plot.hpp"
#include "plots/response_plots.hpp"

namespace iir::cli {
namespace {

// Keeps every finished page; the batch run has no keyboard to wait for.
class PageCollector : public plots::PlotOutput {
 public:
  explicit PageCollector(gfx::Adapter adapter) : adapter_(adapter) {}
  gfx::Adapter adapter() const override { return adapter_; }
  void startGraphics() override {}
  void endGraphics() override {}
  // The canvas is kept by value, and pages keep the order of showPage calls; that order becomes
  // the file numbering FILE-1, FILE-2, ...
  void showPage(const gfx::Canvas& page) override { pages.push_back(page); }
  void waitForKey(bool) override {}

  std::vector<gfx::Canvas> pages;

 private:
  gfx::Adapter adapter_;
};

// The plot range dialog's values before anything is typed.
constexpr struct {
  // These texts serve both as the help's shown defaults and as the values runPlot uses for an
  // absent option, so they pass the same number check as typed text.
  std::string_view minf = "0", maxf = "1", maxy = "80";
} kRangeDefaults;

// The refusal of a plot range: the rule that the values break, in words,
// and the option to mend.
Refusal rangeRefusal(const plots::MagnitudeRange& r, const Specification& spec) {
  // Every refusal made here carries kExitContradiction and the same heading; only the reason and
  // the option to mend differ.
  auto broken = [](std::string reason, std::string option) {
    return Refusal{kExitContradiction, "Противоречие в данных", std::move(reason),
                   std::move(option)};
  };
  // Written as a negated comparison, so a pair that compares false both ways is also refused here.
  if (!(r.minf < r.maxf)) return broken("minf must lie below maxf", "--minf");
  if (!(r.maxf <= plots::maxfLimit(static_cast<std::uint16_t>(spec.approximation)))) {
    return broken(spec.approximation == Approximation::Butterworth ? "maxf must be at most 1E9"
                                                                   : "maxf must be at most 2",
                  "--maxf");
  }
  // Reached once minf and maxf pass both checks above, so the remaining rule is taken to be the
  // one on maxy.
  return broken("maxy must lie above 0 and below 200", "--maxy");
}

// The quantised cascade passes nothing at this word length.
int noResponse(const FilterRecord& record, const std::string& command, std::ostream& err) {
  return sayRefusal({kExitNoResponse, "Разрядность недостаточна для реализации фильтра",
                     "at W = " + std::to_string(record.wordLength) +
                         " bits a quantised section passes nothing, so the response never "
                         "changes",
                     "--word-length"},
                    command, err);
}

// What one plot kind draws from: the design, its quantised cascade and the
// accepted frequency range (only for the plots over frequency).
struct PlotInputs {
  // Only references: a PlotInputs must not outlive the locals of runPlot it points to, and runPlot
  // builds it inside the call to draw.
  const FilterRecord& record;
  const std::vector<plots::SectionPolynomials>& quantised;
  // Dereferenced only by the kinds over frequency, and runPlot has already refused those when the
  // range is empty.
  const std::optional<plots::MagnitudeRange>& range;
  const gfx::FrameGeometry& geometry;
  PageCollector& pages;
};

// Draws the pages of one kind and adds its CSV tables; false when the
// response has nothing to draw.
using DrawPlot = bool (*)(const PlotInputs&, std::vector<plots::CsvTable>&);

// Always true: the case of a cascade that passes nothing is caught in runPlot before this runs.
// tables is assigned, not appended to.
bool drawMagnitude(const PlotInputs& in, std::vector<plots::CsvTable>& tables) {
  plots::plotMagnitude(in.record, *in.range, in.pages);
  tables = plots::magnitudeCsv(in.record, *in.range, in.geometry.pw);
  return true;
}

// step is true for the step response and false for the impulse response, as kPlotKinds
// instantiates it.
template <bool step>
bool drawTimeResponse(const PlotInputs& in, std::vector<plots::CsvTable>& tables) {
  // A false result from the plot means nothing to draw, and runPlot turns it into the no-response
  // refusal.
  if (!plots::plotTimeResponse(in.record, step, in.pages)) return false;
  // The table holds half as many samples as the plot width in pixels, e.g. a pw of 600 gives 300
  // samples.
  plots::TimeResponse response = plots::simulateTimeResponse(in.record, step, in.geometry.pw / 2);
  plots::roundForDisplay(response, in.record.wordLength);
  tables.push_back(plots::timeResponseCsv(response));
  return true;
}

template <bool phase>
bool drawFrequencyCurve(const PlotInputs& in, std::vector<plots::CsvTable>& tables) {
  // The grid spans the accepted range with one frequency per pixel column of the plot width.
  const std::vector<Real> grid =
      plots::frequencyGrid(in.range->minf, in.range->maxf, in.geometry.pw);
  const plots::FrequencyCurve curve =
      phase ? plots::phaseCurve(in.quantised, grid) : plots::groupDelayCurve(in.quantised, grid);
  // A fresh canvas on the collector's adapter, so this kind yields exactly one page.
  gfx::Canvas canvas = gfx::startGraphics(in.pages.adapter());
  plots::drawFrequencyCurvePage(canvas, curve, in.range->minf, in.range->maxf,
                                phase ? plots::kPhaseTitle : plots::kGroupDelayTitle,
                                phase ? plots::kPhaseCaption : plots::kGroupDelayCaption);
  in.pages.showPage(canvas);
  tables.push_back(plots::frequencyCurveCsv(curve, phase ? "phase_rad" : "group_delay_samples"));
  return true;
}

// Always true, even for a cascade that passes nothing: roots can be drawn when no response can.
bool drawPoleZero(const PlotInputs& in, std::vector<plots::CsvTable>& tables) {
  const std::vector<plots::CascadeRoot> quantisedRoots = plots::cascadeRoots(in.quantised);
  // The exact roots come from the unquantised sections, the quantised ones from record.quantised,
  // so the two marks show the drift of the word length.
  const std::vector<plots::CascadeRoot> exactRoots = plots::cascadeRoots(
      plots::cascadePolynomials(in.record.sections, in.record.lastSection));
  gfx::Canvas canvas = gfx::startGraphics(in.pages.adapter());
  plots::drawPoleZeroPage(canvas, quantisedRoots, exactRoots, in.record.wordLength);
  in.pages.showPage(canvas);
  tables.push_back(plots::poleZeroCsv(quantisedRoots, exactRoots));
  return true;
}

// The plot kinds in the order the help lists them. A plot over frequency
// takes --minf and --maxf and needs a cascade that passes something; the
// magnitude plot alone takes --maxy and --per-section.
struct PlotKind {
  std::string_view name;
  bool overFrequency;
  bool magnitude;
  DrawPlot draw;
};

// The order here is the order CLI11's member check and the help list; the two flags are
// overFrequency then magnitude.
constexpr PlotKind kPlotKinds[] = {
    {"magnitude", true, true, drawMagnitude},
    {"step", false, false, drawTimeResponse<true>},
    {"impulse", false, false, drawTimeResponse<false>},
    {"phase", true, false, drawFrequencyCurve<true>},
    {"group-delay", true, false, drawFrequencyCurve<false>},
    {"pole-zero", false, false, drawPoleZero},
};

// A linear search; nullptr for an unknown name, which runPlot reports as a usage error.
const PlotKind* plotKindNamed(std::string_view name) {
  for (const PlotKind& kind : kPlotKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

std::vector<std::string> plotKindNames() {
  std::vector<std::string> names;
  for (const PlotKind& kind : kPlotKinds) names.emplace_back(kind.name);
  return names;
}

}  // namespace

// One page keeps the name as given; otherwise a trailing ext is cut and "-N" plus ext appended,
// e.g. "out.png", page 2 of 3, ext ".png" gives "out-2.png", and "out" gives "out-2.png" too.
std::string pagePath(const std::string& file, int page, int pages, const std::string& ext) {
  if (pages <= 1) return file;
  std::string stem = file;
  if (stem.size() >= ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
    stem.resize(stem.size() - ext.size());
  return stem + "-" + std::to_string(page) + ext;
}

CLI::App* addPlotCommand(CLI::App& app, PlotOptions& o) {
  CLI::App* plot = app.add_subcommand(
      "plot",
      "Write a design's magnitude, step, impulse, phase, group-delay or pole-zero plot as "
      "PNG files, or its points as CSV");
  // The positional kind is checked against plotKindNames at parse time, so parsing fails on a name
  // outside kPlotKinds.
  plot->add_option("kind", o.kind, "magnitude, step, impulse, phase, group-delay or pole-zero")
      ->required()
      ->check(CLI::IsMember(plotKindNames()));
  addSpecOptions(*plot, o);
  plot->add_option("--minf", o.minf,
                   "Magnitude, phase, group delay: lowest frequency, fraction of Fн")
      ->default_str(std::string(kRangeDefaults.minf));
  plot->add_option("--maxf", o.maxf,
                   "Magnitude, phase, group delay: highest frequency, fraction of Fн\n"
                   "(at most 2; 1e9 for Butterworth)")
      ->default_str(std::string(kRangeDefaults.maxf));
  plot->add_option("--maxy", o.maxy, "Magnitude: attenuation at the bottom, dB (0 < maxy < 200)")
      ->default_str(std::string(kRangeDefaults.maxy));
  plot->add_flag("--per-section", o.perSection,
                 "Magnitude: one page for each partial cascade of 1, 2, ... sections");
  plot->add_flag("--ega", o.ega, "Pages of 640x350 (EGA) instead of 640x480 (VGA)");
  plot->add_option("--png", o.png, "Picture file; several pages go to FILE-1.png, FILE-2.png, ...");
  plot->add_option("--csv", o.csv,
                   "The plotted points as CSV; several pages go to FILE-1.csv, FILE-2.csv, ...");
  plot->footer(
      std::string(kNumberSyntaxHelp) +
      " Without design options the\n"
      "dialog's defaults apply: elliptic band-pass 0.2/0.3/0.7/0.8, Ap 0.1 dB, Aa 45 dB.\n"
      "Phase (radians, unwrapped: no step between neighbouring points exceeds pi, so\n"
      "the whole turns of a multiple zero on the unit circle are left out), group delay\n"
      "(samples) and poles and zeros are those of the coefficients quantised at\n"
      "--word-length; pole-zero also marks the unquantised ones, so that the drift of a\n"
      "short word shows. At least one of --png and --csv.\n"
      "CSV columns, after a header line: frequency,attenuation_db (magnitude); n,y (step,\n"
      "impulse); frequency,phase_rad; frequency,group_delay_samples; kind,section,real,\n"
      "imaginary (pole-zero: kind zero, pole, unquantised zero or unquantised pole;\n"
      "sections count from 0 as in the reports). Frequencies are fractions of Fн.\n" +
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitNoResponse, kExitUsage,
                     kExitCantCreate, kExitIoError}) +
      "\nExample:\n"
      "  iirdesign plot magnitude --per-section --maxy 60 --png bandpass.png\n"
      "  iirdesign plot pole-zero --word-length 10 --png pz.png --csv pz.csv\n"
      "  iirdesign plot step --type lowpass --approx chebyshev --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 12 --png step.png");
  return plot;
}

// Every usage check comes before designSpecification, so a command refused for its options designs
// nothing.
int runPlot(const PlotOptions& o, std::ostream& out, std::ostream& err) {
  BatchDesign design = readSpecOptions(o, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  const PlotKind* kind = plotKindNamed(o.kind);
  if (!kind) {
    return usageError(err, o.command,
                      "the plot is one of magnitude, step, impulse, phase, group-delay, pole-zero");
  }
  const bool magnitude = kind->magnitude;
  const bool overFrequency = kind->overFrequency;
  // An option the plot does not use would be ignored without a word.
  const struct {
    const char* name;
    bool given;
    bool used;
  } rangeOptions[] = {{"--minf", o.minf.has_value(), overFrequency},
                      {"--maxf", o.maxf.has_value(), overFrequency},
                      {"--maxy", o.maxy.has_value(), magnitude},
                      {"--per-section", o.perSection, magnitude}};
  for (const auto& option : rangeOptions) {
    if (option.given && !option.used) {
      return usageError(err, o.command,
                        std::string(option.name) + " does not apply to the " + o.kind + " plot");
    }
  }
  const std::string minf = o.minf.value_or(std::string(kRangeDefaults.minf));
  const std::string maxf = o.maxf.value_or(std::string(kRangeDefaults.maxf));
  const std::string maxy = o.maxy.value_or(std::string(kRangeDefaults.maxy));
  // The defaults pass through this check as well, since they are held as text like typed values.
  for (const auto& [name, text] :
       {std::pair{"--minf", &minf}, std::pair{"--maxf", &maxf}, std::pair{"--maxy", &maxy}}) {
    if (!readsAsNumber(*text)) {
      return usageError(err, o.command, std::string(name) + " '" + *text + "' is not a number");
    }
  }
  if (o.png.empty() && o.csv.empty())
    return usageError(err, o.command, "give --png FILE, --csv FILE or both");

  // The last field is 0 with --per-section and 1 without.
  const plots::MagnitudeRange asked{numberValue(minf), numberValue(maxf), numberValue(maxy),
                                    o.perSection ? 0 : 1};
  // A refused range matters only for the kinds over frequency; step, impulse and pole-zero never
  // read it.
  const std::optional<plots::MagnitudeRange> range =
      plots::acceptPlotRange(asked, static_cast<std::uint16_t>(design.spec.approximation));
  if (overFrequency && !range) {
    return sayRefusal(rangeRefusal(asked, design.spec), o.command, err);
  }
  designSpecification(design, o.wordLength, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  const FilterRecord& record = *design.record;

  PageCollector pages(o.ega ? gfx::Adapter::Ega : gfx::Adapter::Vga);
  // The frame geometry depends on the adapter, so --ega changes the plot width that the draw
  // functions use for grid and sample counts.
  const gfx::FrameGeometry geometry = gfx::frameGeometry(gfx::startGraphics(pages.adapter()));
  std::vector<plots::CsvTable> tables;
  const std::vector<plots::SectionPolynomials> quantised =
      plots::cascadePolynomials(record.quantised, record.lastSection);
  // A section that passes nothing leaves no response to draw: no finite
  // attenuation, no phase to follow.
  if (overFrequency && plots::passesNothing(quantised)) return noResponse(record, o.command, err);
  if (!kind->draw({record, quantised, range, geometry, pages}, tables))
    return noResponse(record, o.command, err);

  // Every page and table goes out together, or none of them.
  std::vector<OutputFile> files;
  // With one page the PNG name stays as given; with several each gets its page number.
  const int count = static_cast<int>(pages.pages.size());
  for (int p = 0; p < count && !o.png.empty(); ++p) {
    std::string error;
    std::vector<std::uint8_t> png = gfx::encodePng(pages.pages[static_cast<std::size_t>(p)], &error);
    // An empty result is encodePng's failure signal, with the reason in error.
    if (png.empty()) return sayRefusal({kExitCantCreate, "", error, "--png"}, o.command, err);
    files.push_back({pagePath(o.png, p + 1, count), std::string(png.begin(), png.end())});
  }
  const int tableCount = static_cast<int>(tables.size());
  // Tables are numbered on their own count, which need not equal the page count.
  for (int t = 0; t < tableCount && !o.csv.empty(); ++t) {
    files.push_back({pagePath(o.csv, t + 1, tableCount, ".csv"),
                     plots::csvText(tables[static_cast<std::size_t>(t)])});
  }
  // writeFiles refuses two outputs on one path before writing any, e.g. --png a.png --csv a.png
  // with one page each gives kExitUsage.
  const WriteOutcome written = writeFiles(files);
  if (!written.ok()) {
    return sayRefusal({written.exitCode, "", written.message, ""}, o.command, err);
  }
  // The names go to out only after the commit, so each listed file exists in full.
  for (const OutputFile& file : files) out << file.name << '\n';
  return kExitOk;
}

int runPlotBatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"", "iirdesign"};
  PlotOptions options;
  addPlotCommand(app, options);
  // Exactly one subcommand, which here can only be plot.
  app.require_subcommand(1, 1);
  std::vector<std::string> arguments(argv, argv + argc);
  // CLI11's vector overload takes its arguments from the back, so the list is reversed to keep the
  // command line's order.
  std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the parse error; a zero code (such as for --help) is success,
    // any other becomes kExitUsage.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }
  return runPlot(options, out, err);
}

}  // namespace iir::cli
