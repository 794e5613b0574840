#include "plot_screens/terminal_plot_output.hpp"

#include <unistd.h>

#include <span>

#include "gfx/hardcopy.hpp"

namespace iir::plots {

TerminalPlotOutput::TerminalPlotOutput(tui::Program& program, gfx::Presenter& presenter,
                                       gfx::Adapter adapter, reports::CopyChannel* printer)
    : program_(program), presenter_(&presenter), adapter_(adapter), printer_(printer) {}

TerminalPlotOutput::TerminalPlotOutput(tui::Program& program, TerminalPresenter& presenter,
                                       reports::CopyChannel* printer)
    : program_(program),
      presenter_(nullptr),
      runPresenter_(&presenter),
      adapter_(presenter.adapter()),
      printer_(printer) {}

TerminalPlotOutput::~TerminalPlotOutput() { program_.setSuspendedPainter({}); }

void TerminalPlotOutput::startGraphics() {
  program_.suspendScreen();
  if (presenter_ == nullptr) presenter_ = &runPresenter_->get(program_.screen());
  // An alert raised while a page is up (a failed printer write) asks its
  // question on the text screen; once answered, the page comes back.
  program_.setSuspendedPainter([this] { present(); });
}

void TerminalPlotOutput::endGraphics() {
  program_.setSuspendedPainter({});
  if (presenter_ != nullptr) presenter_->clear();
  program_.resumeScreen();
}

void TerminalPlotOutput::showPage(const gfx::Canvas& page) { show(page, nullptr); }

void TerminalPlotOutput::showPage(const gfx::Canvas& canvas, const gfx::PlotPage& page) {
  show(canvas, &page);
}

void TerminalPlotOutput::present() {
  if (canvas_) presenter_->show(*canvas_, page_ ? &*page_ : nullptr);
}

void TerminalPlotOutput::show(const gfx::Canvas& canvas, const gfx::PlotPage* page) {
  canvas_ = canvas;
  if (page != nullptr) {
    page_ = *page;
  } else {
    page_.reset();
  }
  present();
  if (printer_ == nullptr || !printer_->copyToPrinter()) return;
  const auto sink = [this](std::span<const std::uint8_t> bytes) {
    return printer_->writeToPrinter(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  const auto stopRequested = [this] {
    return program_.keyWaiting() && program_.readKey() == tui::kbEsc;
  };
  gfx::printHardcopy(canvas, sink, stopRequested);
}

void TerminalPlotOutput::waitForKey(bool consume) {
  const tui::KeyCode key = program_.readKey(false, [this] { present(); });
  if (!consume) program_.putEvent(tui::Event::keyDown(key));
}

gfx::Presenter& TerminalPresenter::get(const tui::Screen& screen) {
  if (!presenter_) {
    // The page in the exact colours where the terminal can show them:
    // 24-bit where the environment or the terminal description says so,
    // else the palette entries the text screen uses for the sixteen colours.
    gfx::TextColours colours;
    colours.direct = gfx::hintsFromEnvironment().trueColour || screen.directColour();
    if (!colours.direct) colours.entries = screen.paletteEntries();
    presenter_ = gfx::makePresenter(options_.graphics, STDOUT_FILENO, {}, colours);
  }
  return *presenter_;
}

}  // namespace iir::plots
