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
  return [action](tui::Program& program) {
    action(program);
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
      {CmdHelp, thenMenuBar([](tui::Program& program) { runHelpWindow(program); })},
      {CmdSpecify,
       [&state](tui::Program& program) {
         return afterSpecification(runSpecificationDialog(program, state), program);
       }},
      {CmdAbout, thenMenuBar([](tui::Program& program) { runAboutWindow(program); })},
      {CmdModes, thenMenuBar([&session](tui::Program& program) {
         reports::runModesDialog(program, session.state, session.reportFile);
       })},
      {CmdMagnitude, thenMenuBar([&state, &presenter, &channel](tui::Program& program) {
         plots::runPlotRangeDialog(program, state, presenter, channel);
       })},
      {CmdStep, thenMenuBar([&state, &presenter, &channel](tui::Program& program) {
         plots::runTimeResponse(program, true, state, presenter, channel);
       })},
      {CmdImpulse, thenMenuBar([&state, &presenter, &channel](tui::Program& program) {
         plots::runTimeResponse(program, false, state, presenter, channel);
       })},
      {CmdParameters, thenMenuBar([&state, &channel](tui::Program& program) {
         reports::runParametersReport(program.desktop(), state, channel);
       })},
      {CmdCoefficients, thenMenuBar([&state, &channel](tui::Program& program) {
         reports::runCoefficientTable(program.desktop(), state, channel);
       })},
      {CmdRomMap, thenMenuBar([&state, &channel](tui::Program& program) {
         reports::runRomMapReport(program.desktop(), state, channel);
       })},
  };
}

Application::Application(std::unique_ptr<tui::Screen> screen, const AppOptions& options)
    // The holder's member, not session(): no member function of Application
    // may be called before its Shell base is constructed.
    : SessionHolder(options), Shell(std::move(screen), makeCommandTable(SessionHolder::session)) {
  session().program = this;
}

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
