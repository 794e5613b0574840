// The application: menu bar, status line, desktop with its background, and
// the dispatch of the menu's commands to their actions.
#pragma once

#include <memory>

#include "shell/app_options.hpp"
#include "tui/menus.hpp"
#include "tui/program.hpp"
#include "tui/window.hpp"

namespace iir {

// The menu bar never stays closed: when the user leaves it without a
// choice (Esc on the bar, a click outside) it asks to be opened again.
class AppMenuBar : public tui::MenuBar {
 public:
  using MenuBar::MenuBar;
  void handleEvent(tui::Event& event) override;
};

class Application : public tui::Program {
 public:
  explicit Application(std::unique_ptr<tui::Screen> screen);

  // Stores the defaults, disables the result commands, opens the menu bar
  // and runs the loop until quit; then closes the report file.
  virtual void runApp();
  void handleEvent(tui::Event& event) override;
};

tui::Menu makeMainMenu();
std::vector<tui::StatusDef> makeStatusDefs();
std::unique_ptr<tui::Dialog> makeHelpWindow();
std::unique_ptr<tui::Dialog> makeAboutWindow();

// Runs the whole interactive program on `screen`; returns the exit code.
int runApplicationOn(std::unique_ptr<tui::Screen> screen);

void setAppOptions(const AppOptions& options);

}  // namespace iir
