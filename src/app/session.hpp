// What one run of the full-screen program holds: the options it was started
// with, the settings of every dialog and the current design, the printer, the
// report file and the copy channel over them.
#pragma once

#include "device/printer.hpp"
#include "device/report_file.hpp"
#include "plot_screens/terminal_plot_output.hpp"
#include "session/app_options.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"
#include "shell/alert.hpp"

namespace iir {

struct Session {
  explicit Session(AppOptions startOptions)
      : options(std::move(startOptions)),
        printer(options.printerPath),
        copyChannel(state.ModeSettings, printer, reportFile,
                    [this](int message, int drive) { return ShowAlert(program, message, drive); }) {
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The program the session runs in, where the copy channel's alerts appear;
  // set by the application once its program exists (none: alerts give up
  // at once).
  tui::Program* program = nullptr;
  AppOptions options;
  SharedState state;
  device::Printer printer;  // constructing it opens nothing: the path is opened on first use
  device::ReportFile reportFile;
  reports::CopyChannel copyChannel;             // alerts go to the alert line
  plots::TerminalPresenter presenter{options};  // made when the first plot is shown
};

}  // namespace iir
