// The colours of the view families. A view asks its owner chain for the
// palette (View::palette()); a window or dialog carries the one of its kind.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/vga_palette.hpp"
#include "tui/screen.hpp"

namespace iir::tui {

struct Palette {
  // Frames and window interiors.
  Attr framePassive;  // frame of an inactive window; also the picture colour 1
  Attr frameActive;   // frame of the active window; also the picture colour 2
  Attr frameIcon;     // the close mark
  Attr interior;      // the window's background
  Attr staticText;
  // Labels.
  Attr labelNormal;
  Attr labelSelected;  // its control has the focus
  Attr labelShortcut;
  // Buttons.
  Attr buttonNormal;
  Attr buttonDefault;
  Attr buttonSelected;
  Attr buttonDisabled;
  Attr buttonShortcut;
  Attr buttonShadow;
  // Radio buttons and check boxes.
  Attr clusterNormal;
  Attr clusterSelected;
  Attr clusterShortcut;
  Attr clusterDisabled;
  // Input lines.
  Attr inputNormal;
  Attr inputSelected;   // the focused line
  Attr inputSelection;  // selected text
  Attr inputArrows;

  // The light-grey dialog look.
  static const Palette& grayDialog();
  // Blue windows (white text on blue).
  static const Palette& blueWindow();
  // Cyan windows.
  static const Palette& cyanWindow();
};

// Program-level colours.
namespace colors {
inline constexpr Attr kDesktop = makeAttr(Blue, LightGray);  // ░ pattern
inline constexpr Attr kMenuNormal = makeAttr(Black, LightGray);
inline constexpr Attr kMenuShortcut = makeAttr(Red, LightGray);
inline constexpr Attr kMenuSelected = makeAttr(Black, Green);
inline constexpr Attr kMenuSelectedShortcut = makeAttr(Red, Green);
inline constexpr Attr kMenuDisabled = makeAttr(DarkGray, LightGray);
inline constexpr Attr kMenuSelectedDisabled = makeAttr(DarkGray, Green);
inline constexpr Attr kStatusNormal = makeAttr(Black, LightGray);
inline constexpr Attr kStatusShortcut = makeAttr(Red, LightGray);
inline constexpr Attr kStatusDisabled = makeAttr(DarkGray, LightGray);
inline constexpr Attr kAlertText = makeAttr(White, Red);
inline constexpr Attr kAlertHighlight = makeAttr(Yellow, Red);
}  // namespace colors

// The sixteen colours as the VGA shows them.
using iir::kVgaRgb;
using iir::Rgb;

// The colour of the xterm 256-colour palette (the 6×6×6 cube from 16 and the
// grey ramp from 232) nearest to `colour`, by squared distance.
int nearestXterm256(Color colour);

// The colours a terminal shows for its sixteen ANSI colours when it cannot
// be given others, in the PC order: the Linux console's are the VGA's own,
// any other terminal is taken for an xterm with its default colours (light
// grey #e5e5e5, blue #0000ee …), the commonest set.
std::array<Rgb, 16> assumedTerminalColours(std::string_view term);

// The contrast of two colours: the ratio of their relative luminances, each
// plus 0.05 (1 for equal colours, 21 for black on white).
double contrastRatio(Rgb a, Rgb b);

// The contrast at which body text reads easily (WCAG's level AA).
inline constexpr double kReadable = 4.5;

// The foreground to send for `fg` on `bg` to a terminal that shows the
// sixteen colours as `shown` (and, with eightBackgrounds, only the low eight
// as backgrounds): `fg` itself where the text keeps at least the contrast
// the VGA gives the pair (to within 5 %, which no eye tells apart) or reads
// easily anyway, else the colour nearest to it in value that does, or
// failing that the one of the highest contrast.
Color readableForeground(Color fg, Color bg, const std::array<Rgb, 16>& shown,
                         bool eightBackgrounds);

// An 8-bit component on the 0..1000 scale of curses' colour definitions,
// chosen so that the terminal's conversion back (v·255/1000, truncated)
// gives the component exactly.
int cursesLevel(std::uint8_t component);

}  // namespace iir::tui
