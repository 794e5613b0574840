// Plot pages on the terminal: the text screen is set aside while the pages
// are shown, every page is printed as a hardcopy when copy to printer is on,
// and the text screen comes back exactly as it was.
#pragma once

#include <memory>
#include <optional>

#include "gfx/presenter.hpp"
#include "plots/plot_output.hpp"
#include "session/app_options.hpp"
#include "session/copy_channel.hpp"
#include "tui/program.hpp"

namespace iir::plots {

// The presenter of one run, made on first use from the --graphics option
// (auto asks the terminal), writing to standard output in the colours of
// `screen`, the terminal it then shows on. The session owns it.
class TerminalPresenter {
 public:
  explicit TerminalPresenter(const AppOptions& options) : options_(options) {}
  TerminalPresenter(const TerminalPresenter&) = delete;
  TerminalPresenter& operator=(const TerminalPresenter&) = delete;

  gfx::Presenter& get(const tui::Screen& screen);
  gfx::Adapter adapter() const { return options_.ega ? gfx::Adapter::Ega : gfx::Adapter::Vga; }

 private:
  const AppOptions& options_;
  std::unique_ptr<gfx::Presenter> presenter_;
};

class TerminalPlotOutput : public PlotOutput {
 public:
  // printer may be null (nothing is ever printed).
  TerminalPlotOutput(tui::Program& program, gfx::Presenter& presenter, gfx::Adapter adapter,
                     reports::CopyChannel* printer);
  // The run's own presenter, asked for once the text screen is set aside,
  // so the terminal query it may make meets no text UI.
  TerminalPlotOutput(tui::Program& program, TerminalPresenter& presenter,
                     reports::CopyChannel* printer);
  ~TerminalPlotOutput() override;
  TerminalPlotOutput(const TerminalPlotOutput&) = delete;
  TerminalPlotOutput& operator=(const TerminalPlotOutput&) = delete;

  gfx::Adapter adapter() const override { return adapter_; }
  void startGraphics() override;
  void endGraphics() override;
  // Shows the page, then prints it while copy to printer is on; Esc between
  // two bands of the printout stops it, any other key is read and ignored.
  // An alert raised by the printout takes the screen for its question; the
  // page is shown again after each one.
  void showPage(const gfx::Canvas& page) override;
  void showPage(const gfx::Canvas& canvas, const gfx::PlotPage& page) override;
  // A consumed key is read; otherwise it is read and put back as the next
  // event, so the menu bar takes it as an ordinary key press. A terminal
  // resized meanwhile gets the page again at its new size.
  void waitForKey(bool consume) override;

 private:
  void show(const gfx::Canvas& canvas, const gfx::PlotPage* page);
  void present();

  // The page on the screen, for showing it again.
  std::optional<gfx::Canvas> canvas_;
  std::optional<gfx::PlotPage> page_;
  tui::Program& program_;
  gfx::Presenter* presenter_;
  TerminalPresenter* runPresenter_ = nullptr;
  gfx::Adapter adapter_;
  reports::CopyChannel* printer_;
};

}  // namespace iir::plots
