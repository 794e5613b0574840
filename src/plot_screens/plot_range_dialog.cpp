/*
 * Builds the modal dialog that sets the magnitude plot's range. It holds three numeric fields for
 * minf, maxf and maxy, a two-choice radio group for per-section or whole-filter pages, and two
 * buttons that return cmCancel and cmOK. The constructor loads the controls from the referenced
 * settings record, and getEvent writes them back after every event it fetches, so the settings
 * follow the controls. A confirm is checked against those stored values with acceptPlotRange; if
 * the check fails, the Contradiction alert is shown and the event is cleared, so the dialog stays
 * open.
 */
#include "plot_screens/plot_range_dialog.hpp"

#include <memory>

#include "plots/plot_range.hpp"
#include "shell/alert.hpp"
#include "shell/commands.hpp"

namespace iir::plots {

namespace {

using tui::Rect;

}  // namespace

PlotRangeDialog::PlotRangeDialog(PlotSettingsRecord& settings, std::uint16_t approximation)
    : tui::Dialog(Rect{0, 0, 80, 23}, "Ввод данных для построения графика"),
      settings_(settings),
      approximation_(approximation) {
  setHelpCtx(hcDialog);
  insert(std::make_unique<tui::StaticText>(Rect{1, 9, 78, 10},
                                           "\x03 Выбор просматриваемого диапазона:"));
  minf_ = insert(std::make_unique<NumericField>(Rect{56, 12, 67, 13}, kNumberTextCapacity));
  insert(std::make_unique<tui::Label>(Rect{13, 12, 56, 13},
                                      "м~и~нимальная частота * Fн [0..1],    minf =", minf_));
  maxf_ = insert(std::make_unique<NumericField>(Rect{56, 14, 67, 15}, kNumberTextCapacity));
  insert(std::make_unique<tui::Label>(Rect{13, 14, 56, 15},
                                      "м~а~ксимальная частота * Fн [0..1],   maxf =", maxf_));
  maxy_ = insert(std::make_unique<NumericField>(Rect{56, 16, 67, 17}, kNumberTextCapacity));
  insert(std::make_unique<tui::Label>(Rect{13, 16, 56, 17},
                                      "максимальное ~з~атухание, дБ,         maxy =", maxy_));
  insert(std::make_unique<tui::Button>(Rect{22, 20, 36, 22}, "~М~еню", tui::cmCancel));
  insert(std::make_unique<tui::Button>(Rect{44, 20, 58, 22}, "По~с~троение", tui::cmOK,
                                       tui::bfDefault));
  mode_ = insert(std::make_unique<tui::RadioButtons>(
      Rect{12, 4, 70, 6},
      std::vector<std::string>{"АЧХ строить ~о~тдельно для одного, двух и т.д. звеньев",
                               "АЧХ строить для всего ~ф~ильтра целиком"}));
  mode_->setHelpCtx(hcDialog);
  insert(
      std::make_unique<tui::Label>(Rect{23, 2, 62, 3}, "Способ построения характеристики:", mode_));

  minf_->setText(settings_.minf);
  maxf_->setText(settings_.maxf);
  maxy_->setText(settings_.maxy);
  // The radio group has only indices 0 and 1, so any stored mode above 1 is shown as the second
  // choice.
  mode_->setValue(settings_.mode <= 1 ? settings_.mode : 1);
  // The focus starts on the last control inserted that can take it.
  setCurrent(mode_);
}

void PlotRangeDialog::storeValues() {
  settings_.minf = minf_->text();
  settings_.maxf = maxf_->text();
  settings_.maxy = maxy_->text();
  settings_.mode = mode_->value();
}

void PlotRangeDialog::getEvent(tui::Event& event) {
  tui::Dialog::getEvent(event);
  // The values checked are those stored at the previous event: every
  // keystroke has passed through here before the confirm.
  if (event.isCommand(tui::cmOK) && !acceptPlotRange(settings_, approximation_)) {
    ShowAlert(owningProgram(), Alert::Contradiction);
    // Clearing the cmOK event keeps execView from ending the dialog.
    event.clear();
  }
  storeValues();
}

}  // namespace iir::plots
