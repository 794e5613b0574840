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
  // Drops the submenu of the bar entry with help context `entry`.
  void open(tui::HelpContext entry);
};

// What the shell opens once an action is done: the menu bar (the usual
// case), the submenu of one bar entry, or another command.
struct NextStep {
  enum class Kind { MenuBar, Submenu, Command };
  Kind kind = Kind::MenuBar;
  int value = 0;  // the bar entry's help context, or the command

  static NextStep menuBar() { return {}; }
  static NextStep submenu(tui::HelpContext entry) { return {Kind::Submenu, entry}; }
  static NextStep command(tui::Command command) { return {Kind::Command, command}; }
};

// What a menu command does in `program`, and what it leads to.
using CommandAction = std::function<NextStep(tui::Program& program)>;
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
  void openNext(const NextStep& next);

  CommandTable commands_;
  AppMenuBar* bar_;
};

tui::Menu makeMainMenu();
std::vector<tui::StatusDef> makeStatusDefs();
std::unique_ptr<tui::Dialog> makeHelpWindow();
std::unique_ptr<tui::Dialog> makeAboutWindow();

// The shell's own commands 106 and 108, run modally in `program`.
void runHelpWindow(tui::Program& program);
void runAboutWindow(tui::Program& program);

}  // namespace iir
