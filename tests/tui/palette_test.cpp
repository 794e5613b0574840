#include "tui/palette.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace iir::tui
