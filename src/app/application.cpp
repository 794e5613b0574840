#include "app/application.hpp"

#include <csignal>
#include <cstdio>

#include "input/specification_dialog.hpp"
#include "plot_screens/plot_actions.hpp"
#include "reports/report_actions.hpp"
#include "shell/commands.hpp"
#include "tui/terminal_screen.hpp"

namespace iir {

CommandTable makeCommandTable(Session& session) {
  SharedState& state = session.state;
  reports::CopyChannel& channel = session.copyChannel;
  plots::TerminalPresenter& presenter = session.presenter;
  return {
      {CmdHelp, [](tui::Event&) { runHelpWindow(); }},
      {CmdSpecify, [&state](tui::Event& event) { runSpecificationDialog(event, state); }},
      {CmdAbout, [](tui::Event&) { runAboutWindow(); }},
      {CmdModes,
       [&session](tui::Event&) { reports::runModesDialog(session.state, session.reportFile); }},
      {CmdMagnitude, [&state, &presenter, &channel](
                         tui::Event&) { plots::runPlotRangeDialog(state, presenter, channel); }},
      {CmdStep, [&state, &presenter, &channel](
                    tui::Event&) { plots::runTimeResponse(true, state, presenter, channel); }},
      {CmdImpulse, [&state, &presenter, &channel](
                       tui::Event&) { plots::runTimeResponse(false, state, presenter, channel); }},
      {CmdParameters,
       [&state, &channel](tui::Event&) { reports::runParametersReport(state, channel); }},
      {CmdCoefficients,
       [&state, &channel](tui::Event&) { reports::runCoefficientTable(state, channel); }},
      {CmdRomMap, [&state, &channel](tui::Event&) { reports::runRomMapReport(state, channel); }},
  };
}

Application::Application(std::unique_ptr<tui::Screen> screen, const AppOptions& options)
    // The holder's member, not session(): no member function of Application
    // may be called before its Shell base is constructed.
    : SessionHolder(options), Shell(std::move(screen), makeCommandTable(SessionHolder::session)) {}

void Application::runApp() {
  session().state.resetToDefaults();
  session().state.CurrentFilter.reset();
  Shell::runApp();
  // Closing the report file at exit; any failure is ignored.
  session().reportFile.close();
}

int runApplicationOn(std::unique_ptr<tui::Screen> screen, const AppOptions& options) {
  {
    Application app(std::move(screen), options);
    app.runApp();
    app.screen().restore();
  }
  return 0;
}

int runApplication(const AppOptions& options) {
  // A printer path may be a FIFO whose reader goes away; that is a write
  // error to report, not a reason to die.
  std::signal(SIGPIPE, SIG_IGN);
  auto screen = tui::openTerminalScreen();
  if (!screen) {
    std::fprintf(stderr,
                 "iirdesign: the interactive program needs a terminal on standard input and "
                 "output (see --help for the batch mode)\n");
    return 1;
  }
  return runApplicationOn(std::move(screen), options);
}

}  // namespace iir
