/*
 * Runs the modes dialog, which edits a settings record held by reference: the copy destinations,
 * the report file name and the word-length text. handleEvent writes the controls back into that
 * record before and after every event and keeps the file name visible only while copying to a file
 * is ticked. An OK command must first pass confirm, which parses the word length and creates the
 * report file if one is wanted. runModes restores the earlier settings when the dialog is not
 * accepted.
 */
#include "reports/modes_dialog.hpp"

#include <memory>
#include <utility>

#include "device/device_alerts.hpp"
#include "shell/alert.hpp"
#include "tui/numeric_field.hpp"

namespace iir::reports {

namespace {
constexpr tui::HelpContext kModesHelp = 1020;
constexpr int kLongestRequest = 255;
}  // namespace

// The text may have leading spaces and one '+', then digits only, so trailing spaces are rejected.
// The running value is refused once it passes 255, which also keeps it from overflowing. Zero is
// refused, and 64..255 is held at kMaxWordLength. For example, " +100" gives kMaxWordLength and
// "256" gives nothing.
std::optional<int> wordLengthRequest(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  if (text[i] == '+') ++i;
  if (i == text.size()) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > kLongestRequest) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value > kMaxWordLength ? kMaxWordLength : value;
}

ModesDialog::ModesDialog(ModeSettingsRecord& settings, device::ReportFile& file,
                         AlertFunction alert)
    : Dialog(tui::Rect(0, 0, 80, 23), "Установка режимов"),
      settings_(settings),
      file_(file),
      alert_(std::move(alert)) {
  setHelpCtx(kModesHelp);
  fileName_ = insert(std::make_unique<tui::InputLine>(tui::Rect(44, 9, 75, 10), kFileNameCapacity));
  fileNameLabel_ = insert(
      std::make_unique<tui::Label>(tui::Rect(25, 9, 44, 10), "Введите имя файла:", fileName_));
  wordLengthLine_ =
      insert(std::make_unique<NumericField>(tui::Rect(52, 12, 56, 13), kWordLengthCapacity));
  insert(std::make_unique<tui::Label>(tui::Rect(21, 12, 52, 13),
                                      "Задайте длину разрядной сетки:", wordLengthLine_));
  insert(std::make_unique<tui::Button>(tui::Rect(30, 17, 50, 19), "~В~ыход", tui::cmCancel));
  insert(std::make_unique<tui::Button>(tui::Rect(30, 19, 50, 21), "~У~становить режим", tui::cmOK,
                                       tui::bfDefault));
  copyBoxes_ = insert(std::make_unique<tui::CheckBoxes>(
      tui::Rect(26, 5, 60, 7), std::vector<std::string>{"на печать", "в файл (кроме графиков)"}));
  copyBoxes_->setHelpCtx(kModesHelp);
  insert(std::make_unique<tui::Label>(
      tui::Rect(13, 3, 67, 4),
      "Копия просматриваемых результатов будет направляться:", copyBoxes_));

  // The controls start from the stored settings, and the name field's visibility then follows the
  // copy boxes.
  fileName_->setText(settings_.fileName);
  wordLengthLine_->setText(settings_.wordLength);
  copyBoxes_->setValue(settings_.copy);
  showFileNameIfCopyingToFile();
}

void ModesDialog::readControls() {
  settings_.fileName = fileName_->text();
  settings_.wordLength = wordLengthLine_->text();
  settings_.copy = copyBoxes_->value();
}

void ModesDialog::showFileNameIfCopyingToFile() {
  if ((copyBoxes_->value() & kCopyToFile) != 0) {
    fileName_->show();
    fileNameLabel_->show();
  } else {
    fileName_->hide();
    fileNameLabel_->hide();
  }
}

// confirm reads settings_ rather than the controls, so readControls must have run first, as it
// does in handleEvent. wordLength_ is set only when both checks pass.
bool ModesDialog::confirm() {
  const std::optional<int> request = wordLengthRequest(settings_.wordLength);
  if (!request) {
    // An unparsable word length raises the alert and leaves the dialog open.
    alert_(alertNumber(Alert::Contradiction), device::kPrinterDrive);
    return false;
  }
  // A file that cannot be created keeps the dialog open without a word: the
  // name can be corrected, or the dialog left.
  if ((settings_.copy & kCopyToFile) != 0 && file_.create(settings_.fileName) != 0) return false;
  wordLength_ = *request;
  return true;
}

void ModesDialog::handleEvent(tui::Event& event) {
  readControls();
  showFileNameIfCopyingToFile();
  // A refused OK is cleared before the dialog's own handling, so it cannot end the dialog.
  if (event.isCommand(tui::cmOK) && !confirm()) event.clear();
  Dialog::handleEvent(event);
  // What the event changed shows at once (a ticked box brings the name).
  readControls();
  showFileNameIfCopyingToFile();
}

std::optional<int> runModes(tui::Group& desktop, ModeSettingsRecord& settings,
                            device::ReportFile& file, AlertFunction alert) {
  // The dialog writes into settings on every event, so this copy is the only way back to the
  // values before the dialog.
  const ModeSettingsRecord before = settings;
  ModesDialog dialog(settings, file, std::move(alert));
  if (desktop.execView(dialog) == tui::cmOK) return dialog.acceptedWordLength();
  settings = before;
  // After a cancel, copying to a file stays on only if the report file is actually open.
  if (!file.isOpen()) settings.copy &= static_cast<std::uint16_t>(~kCopyToFile);
  return std::nullopt;
}

}  // namespace iir::reports
