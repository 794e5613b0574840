#include "tui/palette.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace iir::tui {
namespace {

TEST(VgaColours, NearestOf256ForEveryColourOfTheSixteen) {
  // Cube levels 0, 95, 135, 175, 215, 255 and the grey ramp 8, 18, …, 238.
  struct Case {
    Color colour;
    int index;
  } cases[] = {
      {Black, 16},     {Blue, 19},          {Green, 34},      {Cyan, 37},
      {Red, 124},      {Magenta, 127},      {Brown, 130},     {LightGray, 248},
      {DarkGray, 240}, {LightBlue, 63},     {LightGreen, 83}, {LightCyan, 87},
      {LightRed, 203}, {LightMagenta, 207}, {Yellow, 227},    {White, 231},
  };
  for (const Case& k : cases) EXPECT_EQ(nearestXterm256(k.colour), k.index) << int(k.colour);
}

// The terminal turns a curses level back into 8 bits as level·255/1000,
// truncated: every component must come back exactly.
TEST(VgaColours, CursesLevelsRoundTripEveryComponent) {
  for (int v = 0; v <= 255; ++v) {
    const int level = cursesLevel(static_cast<std::uint8_t>(v));
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 1000);
    EXPECT_EQ(level * 255 / 1000, v) << v;
  }
  EXPECT_EQ(kVgaRgb[LightGray], (Rgb{170, 170, 170}));
  EXPECT_EQ(kVgaRgb[Brown], (Rgb{170, 85, 0}));
}

// Every attribute the program's views use.
std::vector<Attr> everyAttribute() {
  std::vector<Attr> all = {colors::kDesktop,
                           colors::kMenuNormal,
                           colors::kMenuShortcut,
                           colors::kMenuSelected,
                           colors::kMenuSelectedShortcut,
                           colors::kMenuDisabled,
                           colors::kMenuSelectedDisabled,
                           colors::kStatusNormal,
                           colors::kStatusShortcut,
                           colors::kStatusDisabled,
                           colors::kAlertText,
                           colors::kAlertHighlight};
  for (const Palette* p :
       {&Palette::grayDialog(), &Palette::blueWindow(), &Palette::cyanWindow()}) {
    for (Attr a : {p->framePassive,    p->frameActive,     p->frameIcon,      p->interior,
                   p->staticText,      p->labelNormal,     p->labelSelected,  p->labelShortcut,
                   p->buttonNormal,    p->buttonDefault,   p->buttonSelected, p->buttonDisabled,
                   p->buttonShortcut,  p->buttonShadow,    p->clusterNormal,  p->clusterSelected,
                   p->clusterShortcut, p->clusterDisabled, p->inputNormal,    p->inputSelected,
                   p->inputSelection,  p->inputArrows})
      all.push_back(a);
  }
  return all;
}

// A terminal whose own colours stay (a default xterm that answers no colour
// query): every text keeps the contrast its VGA pair has, to within 5 %, or
// reads easily anyway, as far as any of the sixteen allows, with eight
// backgrounds or sixteen.
TEST(ReadableColours, EveryPairOfTheProgramKeepsItsVgaContrastInADefaultXterm) {
  const std::array<Rgb, 16> xterm = assumedTerminalColours("xterm");
  EXPECT_EQ(xterm[LightGray], (Rgb{0xE5, 0xE5, 0xE5}));
  EXPECT_EQ(xterm[Blue], (Rgb{0x00, 0x00, 0xEE}));
  for (bool eight : {true, false}) {
    for (Attr a : everyAttribute()) {
      const Color fg = foreground(a);
      const Color bg = background(a);
      const Rgb back = xterm[eight ? bg & 7 : bg];
      const Color chosen = readableForeground(fg, bg, xterm, eight);
      double best = 0;
      for (const Rgb& c : xterm) best = std::max(best, contrastRatio(c, back));
      const double vga = contrastRatio(kVgaRgb[fg], kVgaRgb[bg]);
      EXPECT_GE(contrastRatio(xterm[chosen], back), std::min({0.95 * vga, kReadable, best}))
          << int(fg) << " on " << int(bg) << (eight ? " (8)" : " (16)");
    }
  }
  // The focused label, white on the grey dialog, would be #ffffff on
  // #e5e5e5; a shortcut's yellow, #ffff00 on it.
  EXPECT_NE(readableForeground(White, LightGray, xterm, true), White);
  EXPECT_NE(readableForeground(Yellow, LightGray, xterm, true), Yellow);
  // A pair that reads as it is stays as it is.
  EXPECT_EQ(readableForeground(Black, LightGray, xterm, true), Black);
  EXPECT_EQ(readableForeground(Yellow, Blue, xterm, true), Yellow);
}

// The Linux console shows the VGA's own colours: nothing changes there.
TEST(ReadableColours, TheLinuxConsoleKeepsEveryColour) {
  const std::array<Rgb, 16> console = assumedTerminalColours("linux");
  EXPECT_EQ(console, kVgaRgb);
  for (Attr a : everyAttribute())
    for (bool eight : {true, false})
      EXPECT_EQ(readableForeground(foreground(a), background(a), console, eight), foreground(a))
          << int(a) << (eight ? " (8)" : " (16)");
  EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
  EXPECT_DOUBLE_EQ(contrastRatio(kVgaRgb[Blue], kVgaRgb[Blue]), 1.0);
}

}  // namespace
}  // namespace iir::tui
