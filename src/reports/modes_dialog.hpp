// The modes dialog: the copy targets of the text reports, the report file's
// name and the word length the coefficients are quantised to.
#pragma once

#include <optional>
#include <string_view>

#include "design/filter_record.hpp"
#include "device/report_file.hpp"
#include "session/copy_channel.hpp"
#include "session/settings.hpp"
#include "tui/controls.hpp"
#include "tui/window.hpp"

namespace iir::reports {

// The word length a text asks for: a whole decimal number 1..255 (leading
// blanks and a plus sign allowed); 64..255 mean the longest word, 63.
// Anything else (a fraction, an exponent, 0, a sign of minus, nothing) is
// no request.
std::optional<int> wordLengthRequest(std::string_view text);

// The dialog. While it is open every event first copies its controls into
// `settings`, so the copy settings are live; the file-name line and its
// label are shown only while "в файл (кроме графиков)" is ticked. OK is
// accepted only with a valid word length (else alert 17) and, with copy to
// file ticked, only once the report file has been created anew.
class ModesDialog : public tui::Dialog {
 public:
  ModesDialog(ModeSettingsRecord& settings, device::ReportFile& file, AlertFunction alert);

  void handleEvent(tui::Event& event) override;

  // The word length of the confirmation (valid after the dialog ended with OK).
  int acceptedWordLength() const { return wordLength_; }

  tui::InputLine& fileNameLine() { return *fileName_; }
  tui::Label& fileNameLabel() { return *fileNameLabel_; }
  tui::InputLine& wordLengthLine() { return *wordLengthLine_; }
  tui::CheckBoxes& copyBoxes() { return *copyBoxes_; }

 private:
  void readControls();
  void showFileNameIfCopyingToFile();
  bool confirm();  // the checks of OK; false keeps the dialog open

  ModeSettingsRecord& settings_;
  device::ReportFile& file_;
  AlertFunction alert_;
  tui::InputLine* fileName_;
  tui::Label* fileNameLabel_;
  tui::InputLine* wordLengthLine_;
  tui::CheckBoxes* copyBoxes_;
  int wordLength_ = kMaxWordLength;
};

// Runs the dialog on `desktop`. Confirmed: returns the word length to
// quantise to. Cancelled: puts the settings back as they were before it
// opened (copy to file stays off if the report file is not open, as after
// a confirmation whose file could not be created) and returns nothing.
std::optional<int> runModes(tui::Group& desktop, ModeSettingsRecord& settings,
                            device::ReportFile& file, AlertFunction alert);

}  // namespace iir::reports
