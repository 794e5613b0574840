#include "cli/plot_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <vector>

#include "gfx/png.hpp"
#include "plots/plot_range.hpp"
#include "plots/response_plots.hpp"
#include "spec/number_syntax.hpp"

namespace iir::cli {
namespace {

const std::vector<std::string> kKinds = {"magnitude", "step", "impulse"};

// Keeps every finished page; the batch run has no keyboard to wait for.
class PageCollector : public plots::PlotOutput {
 public:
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

}  // namespace

std::string pagePath(const std::string& file, int page, int pages) {
  if (pages <= 1) return file;
  const std::string ext = ".png";
  std::string stem = file;
  if (stem.size() >= ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0)
    stem.resize(stem.size() - ext.size());
  return stem + "-" + std::to_string(page) + ext;
}

CLI::App* addPlotCommand(CLI::App& app, PlotOptions& o) {
  CLI::App* plot = app.add_subcommand(
      "plot", "Write the magnitude, step or impulse response of a design as PNG files");
  plot->add_option("kind", o.kind, "magnitude, step or impulse")
      ->required()
      ->check(CLI::IsMember(kKinds));
  addSpecOptions(*plot, o);
  plot->add_option("--minf", o.minf, "Magnitude: lowest frequency, fraction of Fн")
      ->capture_default_str();
  plot->add_option("--maxf", o.maxf,
                   "Magnitude: highest frequency, fraction of Fн (at most 2; 1e9 for Butterworth)")
      ->capture_default_str();
  plot->add_option("--maxy", o.maxy, "Magnitude: attenuation at the bottom, dB (0 < maxy < 200)")
      ->capture_default_str();
  plot->add_flag("--per-section", o.perSection,
                 "Magnitude: one page for each partial cascade of 1, 2, ... sections");
  plot->add_flag("--ega", o.ega, "Pages of 640x350 (EGA) instead of 640x480 (VGA)");
  plot->add_option("--png", o.png, "Output file; several pages go to FILE-1.png, FILE-2.png, ...")
      ->required();
  plot->footer(
      std::string(kNumberSyntaxHelp) +
      " Without design options the\n"
      "dialog's defaults apply: elliptic band-pass 0.2/0.3/0.7/0.8, Ap 0.1 dB, Aa 45 dB.\n" +
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitNoResponse, kExitUsage,
                     kExitCantCreate}) +
      "\nExample:\n"
      "  iirdesign plot magnitude --per-section --maxy 60 --png bandpass.png\n"
      "  iirdesign plot step --type lowpass --approx chebyshev --fa 0.4 --fp 0.3 \\\n"
      "      --ap 1 --aa 40 --word-length 12 --png step.png");
  return plot;
}

int runPlot(const PlotOptions& o, std::ostream& out, std::ostream& err) {
  BatchDesign design = readSpecOptions(o, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  for (const auto& [name, text] :
       {std::pair{"--minf", &o.minf}, std::pair{"--maxf", &o.maxf}, std::pair{"--maxy", &o.maxy}}) {
    if (!readsAsNumber(*text)) {
      return usageError(err, o.command, std::string(name) + " '" + *text + "' is not a number");
    }
  }
  if (std::find(kKinds.begin(), kKinds.end(), o.kind) == kKinds.end()) {
    return usageError(err, o.command, "the plot is one of magnitude, step, impulse");
  }

  const PlotSettingsRecord settings{o.minf, o.maxf, o.maxy,
                                    static_cast<std::uint16_t>(o.perSection ? 0 : 1)};
  const std::optional<plots::MagnitudeRange> range =
      plots::acceptPlotRange(settings, static_cast<std::uint16_t>(design.spec.approximation));
  if (o.kind == "magnitude" && !range) {
    err << "Противоречие в данных\n";
    return kExitContradiction;
  }
  designSpecification(design, o.wordLength, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  FilterRecord& record = *design.record;

  PageCollector pages(o.ega ? gfx::Adapter::Ega : gfx::Adapter::Vga);
  if (o.kind == "magnitude") {
    plots::plotMagnitude(record, *range, pages);
  } else if (!plots::plotTimeResponse(record, o.kind == "step", pages)) {
    err << "Разрядность недостаточна для реализации фильтра\n";
    return kExitNoResponse;
  }

  const int count = static_cast<int>(pages.pages.size());
  for (int p = 0; p < count; ++p) {
    const std::string path = pagePath(o.png, p + 1, count);
    std::string error;
    if (!gfx::writePng(pages.pages[static_cast<std::size_t>(p)], path, &error)) {
      err << "iirdesign plot: " << error << '\n';
      return kExitCantCreate;
    }
    out << path << '\n';
  }
  return kExitOk;
}

int runPlotBatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"", "iirdesign"};
  PlotOptions options;
  addPlotCommand(app, options);
  app.require_subcommand(1, 1);
  std::vector<std::string> arguments(argv, argv + argc);
  std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }
  return runPlot(options, out, err);
}

}  // namespace iir::cli
