#include "app/application.hpp"

#include <csignal>
#include <cstdio>

#include "input/specification_dialog.hpp"
#include "plot_screens/plot_actions.hpp"
#include "reports/report_actions.hpp"
#include "shell/commands.hpp"
#include "tui/terminal_screen.hpp"

namespace iir {

namespace {

// An action after which the menu bar opens again.
template <class Action>
CommandAction thenMenuBar(Action action) {
  return [action](tui::Program&) {
    action();
    return NextStep::menuBar();
  };
}

// What follows the specification dialog: the result menu after a design,
// the dialog again after a refused one (whose record holds no sections, so
// no result may read it until the next complete design), the menu bar after
// a cancel.
NextStep afterSpecification(SpecificationOutcome outcome, tui::Program& program) {
  switch (outcome) {
    case SpecificationOutcome::Designed:
      program.enableCommands(resultCommands());
      return NextStep::submenu(hcMenuResult);
    case SpecificationOutcome::Refused:
      program.disableCommands(resultCommands());
      return NextStep::command(CmdSpecify);
    case SpecificationOutcome::Cancelled:
      break;
  }
  return NextStep::menuBar();
}

}  // namespace

CommandTable makeCommandTable(Session& session) {
  SharedState& state = session.state;
  reports::CopyChannel& channel = session.copyChannel;
  plots::TerminalPresenter& presenter = session.presenter;
  return {
      {CmdHelp, thenMenuBar([] { runHelpWindow(); })},
      {CmdSpecify,
       [&state](tui::Program& program) {
         return afterSpecification(runSpecificationDialog(state), program);
       }},
      {CmdAbout, thenMenuBar([] { runAboutWindow(); })},
      {CmdModes,
       thenMenuBar([&session] { reports::runModesDialog(session.state, session.reportFile); })},
      {CmdMagnitude, thenMenuBar([&state, &presenter, &channel] {
         plots::runPlotRangeDialog(state, presenter, channel);
       })},
      {CmdStep, thenMenuBar([&state, &presenter, &channel] {
         plots::runTimeResponse(true, state, presenter, channel);
       })},
      {CmdImpulse, thenMenuBar([&state, &presenter, &channel] {
         plots::runTimeResponse(false, state, presenter, channel);
       })},
      {CmdParameters,
       thenMenuBar([&state, &channel] { reports::runParametersReport(state, channel); })},
      {CmdCoefficients,
       thenMenuBar([&state, &channel] { reports::runCoefficientTable(state, channel); })},
      {CmdRomMap, thenMenuBar([&state, &channel] { reports::runRomMapReport(state, channel); })},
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
