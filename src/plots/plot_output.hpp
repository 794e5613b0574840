// Where the pages of a plot go: the terminal, PNG files, or a test that
// keeps them. The plots only draw; the output shows, prints and waits.
#pragma once

#include "gfx/canvas.hpp"
#include "gfx/plot_frame.hpp"

namespace iir::plots {

class PlotOutput {
 public:
  virtual ~PlotOutput() = default;

  // The graphics mode the pages are laid out for.
  virtual gfx::Adapter adapter() const = 0;

  // Graphics start before the first page and end after the last.
  virtual void startGraphics() = 0;
  virtual void endGraphics() = 0;

  // A finished page: shown, and printed when copy to printer is on.
  virtual void showPage(const gfx::Canvas& page) = 0;
  // The same page with its description (texts, grid, curve, place in the
  // run of pages), from which a terminal without pixel graphics sets the
  // texts as characters. Outputs that need only the pixels keep this default.
  virtual void showPage(const gfx::Canvas& canvas, const gfx::PlotPage& page) {
    (void)page;
    showPage(canvas);
  }

  // Waits for a key. A consumed key is gone; otherwise it stays waiting for
  // whatever reads the keyboard next.
  virtual void waitForKey(bool consume) = 0;
};

}  // namespace iir::plots
