// The dialog in which the user states a filter: type, approximation, band
// edges as fractions of the Nyquist frequency, Ap and Aa in dB.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "design/filter_record.hpp"
#include "input/type_picture.hpp"
#include "session/settings.hpp"
#include "tui/controls.hpp"
#include "tui/numeric_field.hpp"
#include "tui/program.hpp"
#include "tui/window.hpp"

namespace iir {

// The dialog keeps its labels, fields and picture in step with the chosen
// filter type and copies its values into `settings` after every event it
// fetches (so also when it is then cancelled). A confirm whose values
// contradict each other, or that the design cannot take, is answered with
// alert 17 and discarded, so the dialog stays open. Checking a confirm
// designs the filter; the design is kept for the caller.
class SpecificationDialog : public tui::Dialog {
 public:
  explicit SpecificationDialog(SpecSettingsRecord& settings);

  void getEvent(tui::Event& event) override;
  void handleEvent(tui::Event& event) override;

  // Controls → settings.
  void storeValues();
  // Shows the edge labels and fields and the picture the filter type in the
  // settings needs, and hides the others.
  void adjustToFilterType();

  // The design of the last confirm that passed (complete, or refused for its
  // order; its specification holds the band edges it was made from); nothing
  // before any confirm passed. Taking the record leaves nothing.
  std::optional<FilterRecord> takeDesign() { return std::exchange(design_, std::nullopt); }

 private:
  void loadValues();
  // Designs the settings' specification; false (and no design) when a rule
  // or the mask refuses it.
  bool designConfirmed();

  SpecSettingsRecord& settings_;
  std::optional<FilterRecord> design_;
  tui::RadioButtons* approximation_;
  NumericField* fa1_;
  NumericField* fp1_;
  NumericField* fa2_;
  NumericField* fp2_;
  tui::Label* singleStopLabel_;            // "Fa="
  tui::Label* singlePassLabel_;            // "Fp="
  std::array<tui::Label*, 4> bandLabels_;  // "Fa1=", "Fp1=", "Fa2=", "Fp2="
  NumericField* ap_;
  NumericField* aa_;
  std::array<TypePicture*, 4> pictures_;
  tui::RadioButtons* filterType_;
};

// How the specification dialog ended.
enum class SpecificationOutcome {
  Cancelled,  // closed without a confirm: settings kept, the design untouched
  Designed,   // confirmed and designed: state holds the new design
  Refused,    // confirmed, but the design needs too many sections (alerted)
};

// The menu's command 107: the specification dialog in `program` over state's
// settings and the design. What opens next is the caller's choice.
SpecificationOutcome runSpecificationDialog(tui::Program& program, SharedState& state);

}  // namespace iir
