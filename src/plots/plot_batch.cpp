/*
 * Runs the plot subcommand without a screen. CLI11 reads the options into Options as texts, the
 * dialogs' number syntax turns them into a SpecValues and a plot range, and cli::designForBatch
 * designs and quantises the filter. The drawing routines of the full-screen program then draw into
 * a PageCollector, which keeps each page instead of showing it, while a second path builds
 * CsvTable rows for the same kind of plot. Files are written only after all pages and tables
 * exist, PNG pages first and then CSV tables, so an error found during design or plotting returns
 * before any file is written.
 */
#include "plots/plot_batch.hpp"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/design_command.hpp"
#include "cli/plot_command.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"
#include "input/number_syntax.hpp"
#include "input/spec_check.hpp"
#include "plots/cascade_polynomials.hpp"
#include "plots/frequency_curve.hpp"
#include "plots/group_delay_plot.hpp"
#include "plots/phase_plot.hpp"
#include "plots/plot_csv.hpp"
#include "plots/plot_range.hpp"
#include "plots/pole_zero_plot.hpp"
#include "plots/response_plots.hpp"
#include "realise/realise.hpp"

namespace iir::plots {

namespace {

// The batch design's exit codes, plus those that only plots have.
using cli::kApproximationNames;
using cli::kExitContradiction;
using cli::kExitOk;
using cli::kExitUsage;
using cli::kTypeNames;
using cli::selectorOf;

// CLI::IsMember rejects any other kind during parsing, so the branches below, which end in a final
// else for pole-zero, see only these six.
const std::vector<std::string> kKinds = {"magnitude", "step",         "impulse",
                                         "phase",     "group-delay", "pole-zero"};

// The options as given; the numbers stay texts until the number syntax of
// the dialogs' fields has read them. The defaults are the dialogs' own.
struct Options {
  // The positional plot kind; the defaults below repeat the design dialog's, as the footer states.
  std::string kind;
  std::string type = "bandpass";
  std::string approximation = "elliptic";
  // Optional so that their presence can be tested: both are required for filter types 0 and 1 and
  // refused for the band types.
  std::optional<std::string> fa, fp;
  std::string fa1 = "0.2", fp1 = "0.3", fp2 = "0.7", fa2 = "0.8";
  std::string ap = "0.1", aa = "45";
  // Left empty when not given, and then passed on as nullopt to designForBatch.
  std::optional<int> wordLength;
  std::string minf = "0", maxf = "1", maxy = "80";
  // Becomes mode 0 (one page per partial cascade); without it mode is 1, the whole filter only.
  bool perSection = false;
  bool ega = false;
  std::string png;
  std::string csv;
};

// Keeps every finished page; the batch run has no keyboard to wait for.
class PageCollector : public PlotOutput {
 public:
  // Keeps a copy of every finished page; starting and ending graphics and waiting for a key do
  // nothing here.
  explicit PageCollector(gfx::Adapter adapter) : adapter_(adapter) {}
  gfx::Adapter adapter() const override { return adapter_; }
  void startGraphics() override {}
  void endGraphics() override {}
  void showPage(const gfx::Canvas& page) override { pages.push_back(page); }
  void waitForKey(bool) override {}

  std::vector<gfx::Canvas> pages;

 private:
  gfx::Adapter adapter_;
};

// Returns kExitUsage so that a caller can write return usage(...).
int usage(std::ostream& err, const std::string& message) {
  err << "iirdesign plot: " << message << "\nRun 'iirdesign plot --help' for the options.\n";
  return kExitUsage;
}

}  // namespace

// Example: ("plot.png", 2, 3) gives "plot-2.png", ("plot", 2, 3) also "plot-2.png" because the
// extension is added, and any file with pages 1 is returned as given. The extension compare is
// case-sensitive, so "plot.PNG" becomes "plot.PNG-2.png".
std::string pagePath(const std::string& file, int page, int pages, const std::string& ext) {
  if (pages <= 1) return file;
  std::string stem = file;
  if (stem.size() >= ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
    stem.resize(stem.size() - ext.size());
  return stem + "-" + std::to_string(page) + ext;
}

int runPlotBatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  Options o;
  CLI::App app{
      "Write a plot of a design as PNG files, or its points as CSV: the magnitude, step or\n"
      "impulse response as the full-screen program draws it, or the phase, group delay or\n"
      "poles and zeros of the cascade at the chosen word length.",
      "iirdesign plot"};
  app.add_option("kind", o.kind, "magnitude, step, impulse, phase, group-delay or pole-zero")
      ->required()
      ->check(CLI::IsMember(kKinds));
  app.add_option("--type", o.type, "Filter type: lowpass, highpass, bandpass, bandstop")
      ->capture_default_str()
      ->check(CLI::IsMember(kTypeNames));
  app.add_option("--approx", o.approximation, "Approximation: butterworth, chebyshev, elliptic")
      ->capture_default_str()
      ->check(CLI::IsMember(kApproximationNames));
  const std::string edge = " (fraction of the Nyquist frequency)";
  app.add_option("--fa", o.fa, "Stop-band edge, low-/high-pass" + edge + " [0.2]");
  app.add_option("--fp", o.fp, "Pass-band edge, low-/high-pass" + edge + " [0.3]");
  app.add_option("--fa1", o.fa1, "Lower stop-band edge, band types" + edge)->capture_default_str();
  app.add_option("--fp1", o.fp1, "Lower pass-band edge, band types" + edge)->capture_default_str();
  app.add_option("--fp2", o.fp2, "Upper pass-band edge, band types" + edge)->capture_default_str();
  app.add_option("--fa2", o.fa2, "Upper stop-band edge, band types" + edge)->capture_default_str();
  app.add_option("--ap", o.ap, "Maximum pass-band attenuation Ap, dB")->capture_default_str();
  app.add_option("--aa", o.aa, "Minimum stop-band attenuation Aa, dB")->capture_default_str();
  app.add_option("--word-length", o.wordLength,
                 "Re-quantise at W bits, 1..255 (64..255 mean 63; default 63)");
  app.add_option("--minf", o.minf, "Magnitude, phase, group delay: lowest frequency, fraction of Fн")
      ->capture_default_str();
  app.add_option("--maxf", o.maxf,
                 "Magnitude, phase, group delay: highest frequency, fraction of Fн\n"
                 "(at most 2; 1e9 for Butterworth)")
      ->capture_default_str();
  app.add_option("--maxy", o.maxy, "Magnitude: attenuation at the bottom, dB (0 < maxy < 200)")
      ->capture_default_str();
  app.add_flag("--per-section", o.perSection,
               "Magnitude: one page for each partial cascade of 1, 2, ... sections");
  app.add_flag("--ega", o.ega, "Pages of 640x350 (EGA) instead of 640x480 (VGA)");
  app.add_option("--png", o.png, "Picture file; several pages go to FILE-1.png, FILE-2.png, ...");
  app.add_option("--csv", o.csv,
                 "The plotted points as CSV; several pages go to FILE-1.csv, FILE-2.csv, ...");
  app.footer(
      "Numbers are written as in the dialogs: 0.25, .5, 2.5E-3. Without design options the\n"
      "dialog's defaults apply: elliptic band-pass 0.2/0.3/0.7/0.8, Ap 0.1 dB, Aa 45 dB.\n"
      "Phase (unwrapped, radians), group delay (samples) and poles and zeros are those of\n"
      "the coefficients quantised at --word-length; pole-zero also marks the unquantised\n"
      "ones, so that the drift of a short word shows. At least one of --png and --csv.\n"
      "CSV columns, after a header line: frequency,attenuation_db (magnitude); n,y (step,\n"
      "impulse); frequency,phase_rad; frequency,group_delay_samples; kind,section,real,\n"
      "imaginary (pole-zero: kind zero, pole, unquantised zero or unquantised pole;\n"
      "sections count from 0 as in the reports). Frequencies are fractions of Fн.\n"
      "Exit codes: 0 written, 2 contradictory values, 3 more than 20 sections,\n"
      "4 word length too short for the filter, 64 usage, 73 a file could not be written.\n"
      "Example:\n"
      "  iirdesign plot magnitude --per-section --maxy 60 --png bandpass.png\n"
      "  iirdesign plot pole-zero --word-length 10 --png pz.png --csv pz.csv\n"
      "  iirdesign plot step --type lowpass --approx chebyshev --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 12 --png step.png");

  try {
    // argv[0] names the subcommand, as a program's name.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help or the parse error; code 0, as for --help, maps to kExitOk and every
    // other code to kExitUsage.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }

  SpecValues spec;
  spec.approximation = static_cast<std::uint16_t>(selectorOf(kApproximationNames, o.approximation));
  spec.filterType = static_cast<std::uint16_t>(selectorOf(kTypeNames, o.type));
  // Types 0 and 1 take the single edges --fa/--fp, types 2 and up the four band edges.
  const bool band = spec.filterType >= 2;
  if (!band && (!o.fa || !o.fp)) return usage(err, "--fa and --fp are required for " + o.type);
  if (band && (o.fa || o.fp)) return usage(err, "--fa and --fp apply to lowpass and highpass only");

  // Reports the bad text as a usage error and returns false; the && chains below stop at the first
  // bad number, so only that one is reported.
  auto number = [&](const char* name, const std::string& text, Real& value) {
    const std::optional<Real> parsed = parseNumber(text);
    if (!parsed) {
      usage(err, std::string(name) + " '" + text + "' is not a number");
      return false;
    }
    value = *parsed;
    return true;
  };
  // minf, maxf and maxy are parsed here only to reject a malformed text as a usage error; the
  // settings record below takes the texts themselves.
  Real unused = 0;
  const bool numbersRead =
      band
          ? number("--fa1", o.fa1, spec.edges[kFa1]) && number("--fa2", o.fa2, spec.edges[kFa2]) &&
                number("--fp1", o.fp1, spec.edges[kFp1]) && number("--fp2", o.fp2, spec.edges[kFp2])
          : number("--fa", *o.fa, spec.edges[kFa1]) && number("--fp", *o.fp, spec.edges[kFp1]);
  if (!numbersRead || !number("--ap", o.ap, spec.ap) || !number("--aa", o.aa, spec.aa) ||
      !number("--minf", o.minf, unused) || !number("--maxf", o.maxf, unused) ||
      !number("--maxy", o.maxy, unused)) {
    return kExitUsage;
  }
  if (o.wordLength && (*o.wordLength < 1 || *o.wordLength > 255))
    return usage(err, "--word-length must lie in 1..255 (64..255 mean 63)");

  if (o.png.empty() && o.csv.empty()) return usage(err, "give --png FILE, --csv FILE or both");

  // The same record the dialog fills, so acceptPlotRange applies the dialog's own limits.
  const PlotSettingsRecord settings{o.minf, o.maxf, o.maxy,
                                    static_cast<std::uint16_t>(o.perSection ? 0 : 1)};
  const std::optional<MagnitudeRange> range = acceptPlotRange(settings, spec.approximation);
  // Only these kinds use the range, and *range is dereferenced only in their branches; step,
  // impulse and pole-zero ignore an out-of-range --minf, --maxf or --maxy.
  const bool overFrequency = o.kind == "magnitude" || o.kind == "phase" || o.kind == "group-delay";
  if (overFrequency && !range) {
    err << "Противоречие в данных\n";
    return kExitContradiction;
  }
  cli::BatchDesign design = cli::designForBatch(spec, o.wordLength, err);
  // Design failures keep the design's own exit code, for example 2 or 3, with its message already
  // written to err.
  if (design.exitCode != kExitOk) return design.exitCode;
  FilterRecord& record = *design.record;

  PageCollector pages(o.ega ? gfx::Adapter::Ega : gfx::Adapter::Vga);
  // A page is started only to read the frame geometry; its plot width pw sets the number of CSV
  // points and the frequency grid, so both match the drawn pages.
  const gfx::FrameGeometry geometry = gfx::frameGeometry(gfx::startGraphics(pages.adapter()));
  std::vector<CsvTable> tables;
  // Polynomials of the quantised coefficients in record.response, shared by the phase, group-delay
  // and pole-zero branches.
  const std::vector<SectionPolynomials> quantised =
      cascadePolynomials(record.response, record.lastSection);
  if (o.kind == "magnitude") {
    plotMagnitude(record, *range, pages);
    // One table per magnitude page, with pw + 1 points each, in the order of the pages.
    tables = magnitudeCsv(record, *range, geometry.pw);
  } else if (o.kind == "step" || o.kind == "impulse") {
    const bool step = o.kind == "step";
    // A false result returns exit 4 before any file is written.
    if (!plotTimeResponse(record, step, pages)) {
      err << "Разрядность недостаточна для реализации фильтра\n";
      return kExitWordTooShort;
    }
    // pw / 2 samples, rounded as the plot displays them, so the CSV holds the plotted values.
    TimeResponse response = simulateTimeResponse(record, step, geometry.pw / 2);
    roundForDisplay(response, record.wordLength);
    tables.push_back(timeResponseCsv(response));
  } else if (o.kind == "phase" || o.kind == "group-delay") {
    // A section that passes nothing leaves no phase to follow.
    if (passesNothing(quantised)) {
      err << "Разрядность недостаточна для реализации фильтра\n";
      return kExitWordTooShort;
    }
    // pw + 1 frequencies between minf and maxf; the header comment on phaseCurve gives NaN at a
    // zero on the unit circle, which the CSV writes as "nan".
    const std::vector<Real> grid = frequencyGrid(range->minf, range->maxf, geometry.pw);
    const bool phase = o.kind == "phase";
    const FrequencyCurve curve = phase ? phaseCurve(quantised, grid) : groupDelayCurve(quantised, grid);
    gfx::Canvas canvas = gfx::startGraphics(pages.adapter());
    drawFrequencyCurvePage(canvas, curve, range->minf, range->maxf,
                           phase ? kPhaseTitle : kGroupDelayTitle,
                           phase ? kPhaseCaption : kGroupDelayCaption);
    pages.showPage(canvas);
    tables.push_back(frequencyCurveCsv(curve, phase ? "phase_rad" : "group_delay_samples"));
  } else {
    const std::vector<CascadeRoot> quantisedRoots = cascadeRoots(quantised);
    // Roots of the unquantised sections, drawn and listed next to the quantised ones so that the
    // drift of a short word length shows.
    const std::vector<CascadeRoot> exactRoots =
        cascadeRoots(cascadePolynomials(record.sections, record.lastSection));
    gfx::Canvas canvas = gfx::startGraphics(pages.adapter());
    drawPoleZeroPage(canvas, quantisedRoots, exactRoots, record.wordLength);
    pages.showPage(canvas);
    tables.push_back(poleZeroCsv(quantisedRoots, exactRoots));
  }

  std::string error;
  const int count = static_cast<int>(pages.pages.size());
  // Pages are written in order and each path is printed once its file exists; the first failure
  // returns kExitCannotWrite and leaves the files already written.
  for (int p = 0; p < count && !o.png.empty(); ++p) {
    const std::string path = pagePath(o.png, p + 1, count);
    if (!gfx::writePng(pages.pages[p], path, &error)) {
      err << "iirdesign plot: " << error << '\n';
      return kExitCannotWrite;
    }
    out << path << '\n';
  }
  const int tableCount = static_cast<int>(tables.size());
  // Tables are numbered on their own count with a ".csv" extension; only magnitude with
  // --per-section produces several.
  for (int t = 0; t < tableCount && !o.csv.empty(); ++t) {
    const std::string path = pagePath(o.csv, t + 1, tableCount, ".csv");
    if (!writeCsv(tables[t], path, &error)) {
      err << "iirdesign plot: " << error << '\n';
      return kExitCannotWrite;
    }
    out << path << '\n';
  }
  return kExitOk;
}

}  // namespace iir::plots

namespace iir::cli {

int runPlotCommand(int argc, char** argv) {
  const int code = plots::runPlotBatch(argc, argv, std::cout, std::cerr);
  // Flushes the list of written files before the exit code goes back to the caller.
  std::cout.flush();
  return code;
}

}  // namespace iir::cli
