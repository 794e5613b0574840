// `iirdesign plot magnitude|step|impulse|phase|group-delay|pole-zero …`: a
// design's plots written as PNG files (the first three page for page what the
// full-screen program shows) and their points as CSV.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/exit_codes.hpp"
#include "cli/spec_options.hpp"

namespace CLI {
class App;
}

namespace iir::cli {

// The options as given. The specification starts from the program's default
// and the range from the plot range dialog's.
struct PlotOptions : SpecOptions {
  PlotOptions() : SpecOptions(withDefaults("plot")) {}
  std::string kind;
  // Unset, they take the plot range dialog's defaults 0, 1 and 80.
  std::optional<std::string> minf, maxf, maxy;
  bool perSection = false;
  bool ega = false;
  std::string png;
  std::string csv;
};

// Adds the `plot` subcommand and its options to app, bound to options.
CLI::App* addPlotCommand(CLI::App& app, PlotOptions& options);

// Checks the options, designs, plots and writes the pages; reports on out
// which files were written, errors on err; returns the exit code.
int runPlot(const PlotOptions& options, std::ostream& out, std::ostream& err);

// The plot subcommand on its own: argv[0] is "plot" and the rest are the
// arguments after it.
int runPlotBatch(int argc, char** argv, std::ostream& out, std::ostream& err);

// The file of page `page` (1-based) of `pages`: `file` itself for a single
// page, else `file` with "-<page>" before its extension `ext` (added if
// missing).
std::string pagePath(const std::string& file, int page, int pages, const std::string& ext = ".png");

}  // namespace iir::cli
