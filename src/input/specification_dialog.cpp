/*
 * Builds the specification dialog bound to a SpecSettingsRecord: loadValues fills the controls
 * once, and after every fetched and every handled event storeValues copies them back and
 * adjustToFilterType shows the controls for the stored type. On a confirm, getEvent stores the
 * values and runs designConfirmed, clearing the event when the specification is rejected so the
 * dialog stays open. runSpecificationDialog executes the dialog, takes the design it kept and
 * moves it into the shared state.
 */
#include "input/specification_dialog.hpp"

#include <memory>
#include <optional>

#include "design/filter_record.hpp"
#include "input/spec_check.hpp"
#include "shell/alert.hpp"
#include "shell/commands.hpp"

namespace iir {
namespace {

using tui::Rect;

// The dialog fills the desktop.
const Rect kDialogBounds{0, 0, 80, 23};
// All four pictures share these bounds, stacked on each other; adjustToFilterType leaves only the
// one for the current type visible.
const Rect kPictureBounds{32, 1, 75, 13};

template <class T>
void setVisible(T* view, bool visible) {
  // Calls show or hide only on a real change, so the calls made after every event touch just the
  // views whose visibility differs.
  if (view->visible() == visible) return;
  if (visible) {
    view->show();
  } else {
    view->hide();
  }
}

}  // namespace

SpecificationDialog::SpecificationDialog(SpecSettingsRecord& settings)
    : tui::Dialog(kDialogBounds, "Ввод данных для расчета фильтра"), settings_(settings) {
  setHelpCtx(hcDialog);

  approximation_ = insert(std::make_unique<tui::RadioButtons>(
      Rect{6, 9, 24, 12},
      std::vector<std::string>{"~Б~аттерворта", "~Ч~ебышева", "~э~ллиптическая"}));
  approximation_->setHelpCtx(hcDialog);
  insert(std::make_unique<tui::Label>(Rect{6, 8, 25, 9}, "Аппроксимация АЧХ", approximation_));
  insert(std::make_unique<tui::StaticText>(
      Rect{1, 13, 78, 14}, "\x03Граничные частоты * Fн, [0..1], (в долях частоты Найквиста):"));

  fa1_ = insert(std::make_unique<NumericField>(Rect{28, 14, 39, 15}, kNumberTextCapacity));
  fp1_ = insert(std::make_unique<NumericField>(Rect{66, 14, 77, 15}, kNumberTextCapacity));
  fa2_ = insert(std::make_unique<NumericField>(Rect{28, 15, 39, 16}, kNumberTextCapacity));
  fp2_ = insert(std::make_unique<NumericField>(Rect{66, 15, 77, 16}, kNumberTextCapacity));

  // The single-edge labels and the band labels for Fa1 and Fp1 occupy identical rectangles and
  // point at the same fields; adjustToFilterType shows one set and hides the other.
  singleStopLabel_ =
      insert(std::make_unique<tui::Label>(Rect{4, 14, 28, 15}, "подавления,         Fa=", fa1_));
  singlePassLabel_ =
      insert(std::make_unique<tui::Label>(Rect{41, 14, 66, 15}, "пропускания,         Fp=", fp1_));
  bandLabels_[0] =
      insert(std::make_unique<tui::Label>(Rect{4, 14, 28, 15}, "подавления слева,  Fa1=", fa1_));
  bandLabels_[1] =
      insert(std::make_unique<tui::Label>(Rect{41, 14, 66, 15}, "пропускания слева,  Fp1=", fp1_));
  bandLabels_[2] =
      insert(std::make_unique<tui::Label>(Rect{4, 15, 28, 16}, "подавления справа, Fa2=", fa2_));
  bandLabels_[3] =
      insert(std::make_unique<tui::Label>(Rect{41, 15, 66, 16}, "пропускания справа, Fp2=", fp2_));

  ap_ = insert(std::make_unique<NumericField>(Rect{60, 17, 71, 18}, kNumberTextCapacity));
  insert(std::make_unique<tui::Label>(
      Rect{4, 17, 60, 18}, "Максимальное затухание в полосе пропускания, дБ:   Ap =", ap_));
  aa_ = insert(std::make_unique<NumericField>(Rect{60, 18, 71, 19}, kNumberTextCapacity));
  insert(std::make_unique<tui::Label>(
      Rect{4, 18, 60, 19}, "Минимальное затухание в полосе подавления, дБ:     Aa =", aa_));

  // One picture per selector value 0..3, so pictures_[type] is the picture of that filter type.
  for (int type = 0; type < 4; ++type) {
    pictures_[type] = insert(std::make_unique<TypePicture>(kPictureBounds, type));
  }

  insert(std::make_unique<tui::Button>(Rect{25, 20, 35, 22}, "~М~еню", tui::cmCancel));
  insert(
      std::make_unique<tui::Button>(Rect{45, 20, 55, 22}, "Ра~с~чет", tui::cmOK, tui::bfDefault));

  filterType_ = insert(std::make_unique<tui::RadioButtons>(
      Rect{6, 3, 26, 7}, std::vector<std::string>{"~н~ижних частот", "~в~ерхних частот",
                                                  "~п~олосовой", "~р~ежекторный"}));
  filterType_->setHelpCtx(hcDialog);
  insert(std::make_unique<tui::Label>(Rect{9, 2, 22, 3}, "Тип фильтра", filterType_));

  // Must come before adjustToFilterType, which reads the filter type from settings_, not from the
  // radio buttons.
  loadValues();
  // The labels, fields and picture match the type before anything is drawn.
  adjustToFilterType();
  setCurrent(filterType_);
}

void SpecificationDialog::loadValues() {
  approximation_->setValue(settings_.approximation);
  fa1_->setText(settings_.fa1);
  fp1_->setText(settings_.fp1);
  fa2_->setText(settings_.fa2);
  fp2_->setText(settings_.fp2);
  ap_->setText(settings_.ap);
  aa_->setText(settings_.aa);
  filterType_->setValue(settings_.filterType);
}

void SpecificationDialog::storeValues() {
  settings_.approximation = approximation_->value();
  settings_.fa1 = fa1_->text();
  settings_.fp1 = fp1_->text();
  settings_.fa2 = fa2_->text();
  settings_.fp2 = fp2_->text();
  settings_.ap = ap_->text();
  settings_.aa = aa_->text();
  settings_.filterType = filterType_->value();
}

void SpecificationDialog::adjustToFilterType() {
  const int type = settings_.filterType;
  // Selector values 2 and 3 are band-pass and band-stop, which need four edges and the numbered
  // labels; 0 and 1 need only Fa and Fp.
  const bool bands = type >= 2;
  setVisible(singleStopLabel_, !bands);
  setVisible(singlePassLabel_, !bands);
  setVisible(fa2_, bands);
  setVisible(fp2_, bands);
  for (tui::Label* label : bandLabels_) setVisible(label, bands);
  for (int picture = 0; picture < 4; ++picture) setVisible(pictures_[picture], picture == type);
}

void SpecificationDialog::getEvent(tui::Event& event) {
  tui::Dialog::getEvent(event);
  if (event.isCommand(tui::cmOK)) {
    // Every keystroke has passed through here before the confirm, so the
    // values checked are those the dialog shows.
    storeValues();
    if (!designConfirmed()) {
      ShowAlert(owningProgram(), Alert::Contradiction);
      // Clearing the confirm keeps the dialog from ending; designConfirmed has already reset
      // design_, so takeDesign yields nothing for this attempt.
      event.clear();
    }
  }
  storeValues();
  adjustToFilterType();
}

bool SpecificationDialog::designConfirmed() {
  // Reset first so that a rejected confirm leaves no design from an earlier, accepted one.
  design_.reset();
  // Hidden fields are converted too: their texts travel with the record.
  const std::optional<Specification> spec = specification(settings_);
  if (!spec) return false;
  CheckedDesign checked = designChecked(*spec);
  // Only a broken check rejects the confirm; a record that reports refused() still counts as
  // designed here and is reported by runSpecificationDialog.
  if (checked.broken) return false;
  design_ = std::move(checked.record);
  return true;
}

void SpecificationDialog::handleEvent(tui::Event& event) {
  tui::Dialog::handleEvent(event);
  // The framework waits for input without idle events, so the copy made when
  // the next event is fetched would leave a changed filter type on screen
  // with the old picture until the next key: bring everything in step now.
  storeValues();
  adjustToFilterType();
}

SpecificationOutcome runSpecificationDialog(tui::Program& program, SharedState& state) {
  SpecificationDialog dialog(state.SpecSettings);
  const tui::Command ended = program.execView(dialog);
  // A confirm ends the dialog only once it has designed the filter.
  std::optional<FilterRecord> designed = dialog.takeDesign();
  // A cancel, or a confirm that left no design, returns before state.CurrentFilter is touched.
  if (ended != tui::cmOK || !designed) return SpecificationOutcome::Cancelled;

  // The new record replaces the current filter even when it is refused, before that alert is
  // shown.
  state.CurrentFilter = std::move(designed);

  if (state.CurrentFilter->refused()) {
    ShowAlert(&program, Alert::TooManySections);
    return SpecificationOutcome::Refused;
  }
  return SpecificationOutcome::Designed;
}

}  // namespace iir
