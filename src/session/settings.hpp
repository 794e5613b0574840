// The settings every dialog, plot and report shares for the whole run.
// Each dialog reads its initial values from here and writes the user's back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "design/filter_record.hpp"
#include "specification/specification.hpp"

namespace iir {

// Texts are UTF-8; each capacity counts characters (code points), not bytes.
inline constexpr int kNumberTextCapacity = 10;
inline constexpr int kFileNameCapacity = 20;
inline constexpr int kWordLengthCapacity = 4;

// Field values of the specification dialog, in its transfer order; at first
// the program's default specification.
struct SpecSettingsRecord {
  using Defaults = DefaultSpecificationTexts;
  std::uint16_t approximation = static_cast<std::uint16_t>(Defaults::approximation);
  std::string fa1{Defaults::fa1};  // Fa (Fa1 for the band types)
  std::string fp1{Defaults::fp1};  // Fp (Fp1)
  std::string fa2{Defaults::fa2};
  std::string fp2{Defaults::fp2};
  std::string ap{Defaults::ap};  // dB
  std::string aa{Defaults::aa};  // dB
  // 0 low-pass, 1 high-pass, 2 band-pass, 3 band-stop
  std::uint16_t filterType = static_cast<std::uint16_t>(Defaults::type);
};

// Field values of the plot range dialog.
struct PlotSettingsRecord {
  std::string minf = "0";
  std::string maxf = "1";
  std::string maxy = "80";
  std::uint16_t mode = 1;  // 0 one page per partial cascade, 1 whole filter
};

// Copy settings and word length of the modes dialog.
inline constexpr std::uint16_t kCopyToPrinter = 1;  // bit 0
inline constexpr std::uint16_t kCopyToFile = 2;     // bit 1
struct ModeSettingsRecord {
  std::string fileName = "vord.out";
  std::string wordLength = "63";
  std::uint16_t copy = 0;
};

// The shared state. One instance lives in the application for the whole run.
struct SharedState {
  SpecSettingsRecord SpecSettings;
  std::optional<FilterRecord> CurrentFilter;
  PlotSettingsRecord PlotSettings;
  ModeSettingsRecord ModeSettings;

  // Stores every dialog's defaults (done by run before anything is shown).
  void resetToDefaults() {
    SpecSettings = {};
    PlotSettings = {};
    ModeSettings = {};
  }
  // A complete design exists (a refused record is never read as a design).
  bool hasDesign() const { return CurrentFilter && !CurrentFilter->refused(); }
};

}  // namespace iir
