// The program's commands and help contexts.
#pragma once

#include "tui/events.hpp"

namespace iir {

using tui::Command;
using tui::HelpContext;

inline constexpr Command CmdHelp = 106;
inline constexpr Command CmdSpecify = 107;
inline constexpr Command CmdAbout = 108;
inline constexpr Command CmdModes = 109;
inline constexpr Command CmdMagnitude = 110;
inline constexpr Command CmdStep = 111;
inline constexpr Command CmdImpulse = 112;
inline constexpr Command CmdParameters = 113;
inline constexpr Command CmdCoefficients = 114;
inline constexpr Command CmdRomMap = 115;

// The result commands, disabled until the first accepted design.
inline tui::CommandSet resultCommands() { return tui::CommandSet::range(CmdModes, CmdRomMap); }

// Help contexts choose the status line.
inline constexpr HelpContext hcMenuHelp = 1000;    // bar entry "Справка"
inline constexpr HelpContext hcMenuData = 1001;    // bar entry "Данные"
inline constexpr HelpContext hcMenuResult = 1002;  // bar entry "Результат"
inline constexpr HelpContext hcMenuQuit = 1003;    // bar entry "Выход"
inline constexpr HelpContext hcHelpItem = 1010;
inline constexpr HelpContext hcAboutItem = 1011;
inline constexpr HelpContext hcDialog = 1020;     // the three dialogs and their clusters
inline constexpr HelpContext hcModesItem = 1030;  // 1030..1036: the result menu items
inline constexpr HelpContext hcMagnitudeItem = 1031;
inline constexpr HelpContext hcStepItem = 1032;
inline constexpr HelpContext hcImpulseItem = 1033;
inline constexpr HelpContext hcParametersItem = 1034;
inline constexpr HelpContext hcCoefficientsItem = 1035;
inline constexpr HelpContext hcRomMapItem = 1036;
inline constexpr HelpContext hcResultWindow = 1100;  // help window and result windows
inline constexpr HelpContext hcAboutWindow = 1101;

}  // namespace iir
