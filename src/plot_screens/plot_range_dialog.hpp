// The dialog that asks for the frequency and attenuation range of the
// magnitude plot and for one page per partial cascade or the whole filter.
#pragma once

#include <cstdint>

#include "session/settings.hpp"
#include "tui/controls.hpp"
#include "tui/numeric_field.hpp"
#include "tui/window.hpp"

namespace iir::plots {

// Copies its values into `settings` after every event it fetches, so the
// next opening shows them also after a cancel. A confirm whose values
// contradict each other is answered with alert 17 and discarded, so the
// dialog stays open. `approximation` (the specification dialog's selector)
// sets the highest frequency allowed.
class PlotRangeDialog : public tui::Dialog {
 public:
  PlotRangeDialog(PlotSettingsRecord& settings, std::uint16_t approximation);

  void getEvent(tui::Event& event) override;

  // Controls → settings.
  void storeValues();

 private:
  PlotSettingsRecord& settings_;
  std::uint16_t approximation_;
  NumericField* minf_;
  NumericField* maxf_;
  NumericField* maxy_;
  tui::RadioButtons* mode_;
};

}  // namespace iir::plots
