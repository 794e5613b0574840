// The full-screen program: the shell with the session of one run and the
// actions of the menu's commands.
#pragma once

#include <memory>

#include "app/session.hpp"
#include "session/app_options.hpp"
#include "shell/shell.hpp"

namespace iir {

// Every menu command and its action over `session`, in one place.
CommandTable makeCommandTable(Session& session);

namespace detail {
// Holds the session so that it exists before the shell receives the actions
// that refer to it (a base class is constructed before the members).
struct SessionHolder {
  explicit SessionHolder(const AppOptions& options) : session(options) {}
  Session session;
};
}  // namespace detail

class Application : private detail::SessionHolder, public Shell {
 public:
  explicit Application(std::unique_ptr<tui::Screen> screen, const AppOptions& options = {});

  Session& session() { return SessionHolder::session; }

  // Starts from every dialog's defaults and no design, runs the shell until
  // quit, then closes the report file.
  void runApp() override;
};

// Runs the whole interactive program on `screen`; returns the exit code.
int runApplicationOn(std::unique_ptr<tui::Screen> screen, const AppOptions& options = {});

// Runs the full-screen program on the terminal until the user quits;
// returns the exit code.
int runApplication(const AppOptions& options);

}  // namespace iir
