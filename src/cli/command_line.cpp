#include "cli/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/design_command.hpp"
#include "cli/exit_codes.hpp"
#include "cli/export_command.hpp"
#include "cli/hdl_command.hpp"
#include "cli/output_files.hpp"
#include "cli/refusal.hpp"
#include "cli/plot_command.hpp"
#include "cli/simulate_command.hpp"

namespace iir::cli {

CommandLineOutcome handleCommandLine(int argc, char** argv) {
  CommandLineOutcome outcome = handleCommandLine(argc, argv, std::cout, std::cerr);
  // Standard output goes through the C library's buffer: its errors show
  // there too, and the last of them only when it is flushed.
  if (outcome.exitCode && *outcome.exitCode != kExitIoError &&
      (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    std::cerr << "iirdesign: cannot write the standard output\n";
    outcome.exitCode = kExitIoError;
  }
  return outcome;
}

CommandLineOutcome handleCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CommandLineOutcome outcome;
  CLI::App app{
      "Design recursive (IIR) digital filters for fixed-point hardware.\n"
      "Without a subcommand the full-screen program starts.",
      "iirdesign"};
  app.set_version_flag("--version", std::string("iirdesign ") + IIR_VERSION);

  AppOptions& options = outcome.application;
  app.add_option("--printer", options.printerPath,
                 "Printer device or file for copies and hardcopies, opened on first use only")
      ->capture_default_str();
  std::string graphics = "auto";
  app.add_option("--graphics", graphics,
                 "How plots are shown: auto, sixel, kitty or text (characters and Braille dots)")
      ->capture_default_str()
      ->check(CLI::IsMember(std::vector<std::string>{"auto", "sixel", "kitty", "text"}));
  app.add_flag("--ega", options.ega, "Plot at 640x350 (EGA) instead of 640x480 (VGA)");

  DesignOptions design;
  CLI::App* designCommand = addDesignCommand(app, design);
  HdlOptions hdl;
  CLI::App* hdlCommand = addHdlCommand(app, hdl);
  PlotOptions plot;
  CLI::App* plotCommand = addPlotCommand(app, plot);
  SimulateOptions simulate;
  CLI::App* simulateCommand = addSimulateCommand(app, simulate);
  ExportOptions exportOptions;
  CLI::App* exportCommand = addExportCommand(app, exportOptions);
  app.require_subcommand(0, 1);
  app.footer(
      "Examples:\n"
      "  iirdesign --printer /tmp/printout --graphics text\n"
      "  iirdesign design --type lowpass --approx chebyshev --fa 0.4 --fp 0.3 --ap 1 --aa 40\n"
      "  iirdesign design --help");

  // A batch command runs in place of the program and ends it with its code.
  const std::pair<const CLI::App*, std::function<int()>> batchCommands[] = {
      {designCommand, [&] { return runDesign(design, out, err); }},
      {hdlCommand, [&] { return runHdl(hdl, out, err); }},
      {plotCommand, [&] { return runPlot(plot, out, err); }},
      {simulateCommand, [&] { return runSimulate(simulate, out, err); }},
      {exportCommand, [&] { return runExport(exportOptions, out, err); }},
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      // Help and version print and succeed.
      app.exit(e, out, err);
      outcome.exitCode = finishOutput(kExitOk, out, err, "");
      return outcome;
    }
    // Every other parse error is a usage error, said as the commands say theirs.
    std::string command;
    for (const auto& [sub, run] : batchCommands) {
      if (sub->parsed()) command = sub->get_name();
    }
    if (command.empty()) {
      err << "iirdesign: " << e.what() << "\nRun 'iirdesign --help' for the options.\n";
      outcome.exitCode = kExitUsage;
      return outcome;
    }
    // A script that asked for JSON gets the error as JSON, whatever failed.
    const bool json = std::any_of(argv + 1, argv + argc, [](const char* arg) {
      return std::string_view(arg) == "--json";
    });
    const Refusal refusal = usageRefusal(e.what());
    outcome.exitCode = finishOutput(refuse(refusal, command, json, out, err), out, err, command);
    return outcome;
  }

  for (const auto& [command, run] : batchCommands) {
    if (command->parsed()) {
      outcome.exitCode = finishOutput(run(), out, err, command->get_name());
      return outcome;
    }
  }

  // CLI11 has already checked the name against the list.
  options.graphics = gfx::parseBackend(graphics).value_or(GraphicsBackend::Auto);
  return outcome;
}

}  // namespace iir::cli
