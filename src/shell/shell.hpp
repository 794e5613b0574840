// The program's shell: the menu bar, the status line and the desktop, and the
// dispatch of the menu's commands to the actions the application gives it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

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

// What a menu command does. `event` holds the command when called; an action
// may leave another event in its place for the shell to handle next.
using CommandAction = std::function<void(tui::Event& event)>;
using CommandTable = std::map<tui::Command, CommandAction>;

// The shell: menu bar, status line, desktop with its background, and the
// dispatch of the menu's commands through a table of actions. It knows the
// commands, not what they do.
class Shell : public tui::Program {
 public:
  Shell(std::unique_ptr<tui::Screen> screen, CommandTable commands);

  // Disables the result commands, opens the menu bar and runs the loop
  // until quit.
  virtual void runApp();
  void handleEvent(tui::Event& event) override;

 private:
  CommandTable commands_;
};

tui::Menu makeMainMenu();
std::vector<tui::StatusDef> makeStatusDefs();
std::unique_ptr<tui::Dialog> makeHelpWindow();
std::unique_ptr<tui::Dialog> makeAboutWindow();

// The shell's own commands 106 and 108.
void runHelpWindow();
void runAboutWindow();

}  // namespace iir
