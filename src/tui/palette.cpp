/*
 * Defines the dialog and window palettes, each built once as a function-local static, with window
 * palettes derived from the grey dialog one. Also holds colour arithmetic: the nearest 256-colour
 * index for a 16-colour value, WCAG-style luminance and contrast, the choice of a readable
 * substitute foreground, and scaling to curses' 0..1000 levels.
 */
#include "tui/palette.hpp"

#include <algorithm>
#include <cmath>

namespace iir::tui {

const Palette& Palette::grayDialog() {
  static const Palette p{
      .framePassive = makeAttr(Black, LightGray),
      .frameActive = makeAttr(White, LightGray),
      .frameIcon = makeAttr(LightGreen, LightGray),
      .interior = makeAttr(Black, LightGray),
      .staticText = makeAttr(Black, LightGray),
      .labelNormal = makeAttr(Black, LightGray),
      .labelSelected = makeAttr(White, LightGray),
      .labelShortcut = makeAttr(Yellow, LightGray),
      .buttonNormal = makeAttr(Black, Green),
      .buttonDefault = makeAttr(LightCyan, Green),
      .buttonSelected = makeAttr(White, Green),
      .buttonDisabled = makeAttr(DarkGray, LightGray),
      .buttonShortcut = makeAttr(Yellow, Green),
      .buttonShadow = makeAttr(Black, LightGray),
      .clusterNormal = makeAttr(Black, Cyan),
      .clusterSelected = makeAttr(White, Cyan),
      .clusterShortcut = makeAttr(Yellow, Cyan),
      .clusterDisabled = makeAttr(DarkGray, Cyan),
      .inputNormal = makeAttr(White, Blue),
      .inputSelected = makeAttr(White, Blue),
      .inputSelection = makeAttr(White, Green),
      .inputArrows = makeAttr(LightGreen, Blue),
  };
  return p;
}

namespace {

// A window palette: the grey dialog's controls on a window of background `bg`;
// `text` colours the interior and static text, `label` the idle labels.
Palette windowOn(Color bg, Color text, Color label) {
  // Buttons, clusters and input lines keep the grey dialog's colours; only frame, interior,
  // labels, shadow and disabled buttons take the window background.
  Palette w = Palette::grayDialog();
  w.framePassive = makeAttr(LightGray, bg);
  w.frameActive = makeAttr(White, bg);
  w.frameIcon = makeAttr(LightGreen, bg);
  w.interior = makeAttr(text, bg);
  w.staticText = makeAttr(text, bg);
  w.labelNormal = makeAttr(label, bg);
  w.labelSelected = makeAttr(White, bg);
  w.labelShortcut = makeAttr(Yellow, bg);
  w.buttonShadow = makeAttr(Black, bg);
  w.buttonDisabled = makeAttr(DarkGray, bg);
  return w;
}

}  // namespace

const Palette& Palette::blueWindow() {
  static const Palette p = windowOn(Blue, Yellow, LightGray);
  return p;
}

const Palette& Palette::cyanWindow() {
  static const Palette p = windowOn(Cyan, Black, Black);
  return p;
}

namespace {

// Indices 232 and above form a grey ramp: 232 gives 8 and 255 gives 238. Below that, i = index -
// 16 selects a 6×6×6 cube: 196 gives i = 180 and levels (255, 0, 0).
Rgb xterm256(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  constexpr std::array<std::uint8_t, 6> kLevel = {0, 95, 135, 175, 215, 255};
  const int i = index - 16;
  return {kLevel[i / 36], kLevel[(i / 6) % 6], kLevel[i % 6]};
}

}  // namespace

// Only indices 16..255 are searched, and the strict less-than keeps the lowest index among equal
// distances.
int nearestXterm256(Color colour) {
  const Rgb want = kVgaRgb[colour & 15];
  int best = 16;
  long bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const Rgb have = xterm256(index);
    const long dr = have.r - want.r;
    const long dg = have.g - want.g;
    const long db = have.b - want.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

std::array<Rgb, 16> assumedTerminalColours(std::string_view term) {
  // Linux console names use the VGA colours; every other terminal is assumed to show the fixed 16
  // colours below.
  if (term == "linux" || term.starts_with("linux-")) return kVgaRgb;
  return {{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xEE},
      {0x00, 0xCD, 0x00},
      {0x00, 0xCD, 0xCD},
      {0xCD, 0x00, 0x00},
      {0xCD, 0x00, 0xCD},
      {0xCD, 0xCD, 0x00},
      {0xE5, 0xE5, 0xE5},
      {0x7F, 0x7F, 0x7F},
      {0x5C, 0x5C, 0xFF},
      {0x00, 0xFF, 0x00},
      {0x00, 0xFF, 0xFF},
      {0xFF, 0x00, 0x00},
      {0xFF, 0x00, 0xFF},
      {0xFF, 0xFF, 0x00},
      {0xFF, 0xFF, 0xFF},
  }};
}

namespace {

// Relative luminance of an sRGB colour.
double luminance(Rgb c) {
  auto linear = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // Each component is linearised by the sRGB transfer curve and weighted by its share of perceived
  // brightness.
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

long distance2(Rgb a, Rgb b) {
  const long dr = a.r - b.r;
  const long dg = a.g - b.g;
  const long db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

double contrastRatio(Rgb a, Rgb b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The result runs from 1 for equal luminance up to 21 for black against white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The target is the lower of kReadable and 95% of the contrast the pair has in VGA colours. If the
// shown foreground already meets it, fg is kept. Otherwise the colour that meets it and lies
// closest to fg's VGA colour wins, and the strongest-contrast colour is the fallback. With
// eightBackgrounds, bright backgrounds are looked up as their dim counterparts.
Color readableForeground(Color fg, Color bg, const std::array<Rgb, 16>& shown,
                         bool eightBackgrounds) {
  constexpr double kUnnoticed = 0.95;
  const Rgb back = shown[eightBackgrounds ? bg & 7 : bg & 15];
  const double wanted =
      std::min(kReadable, kUnnoticed * contrastRatio(kVgaRgb[fg & 15], kVgaRgb[bg & 15]));
  if (contrastRatio(shown[fg & 15], back) >= wanted) return fg;
  int best = -1;
  int strongest = 0;
  double strongestContrast = 0;
  for (int c = 0; c < 16; ++c) {
    const double contrast = contrastRatio(shown[static_cast<std::size_t>(c)], back);
    if (contrast > strongestContrast) {
      strongest = c;
      strongestContrast = contrast;
    }
    if (contrast < wanted) continue;
    if (best < 0 || distance2(shown[static_cast<std::size_t>(c)], kVgaRgb[fg & 15]) <
                        distance2(shown[static_cast<std::size_t>(best)], kVgaRgb[fg & 15]))
      best = c;
  }
  return static_cast<Color>(best >= 0 ? best : strongest);
}

// Rounds up when scaling 0..255 to 0..1000: 128 gives 128254 / 255 = 502, and 255 gives 1000.
int cursesLevel(std::uint8_t component) { return (component * 1000 + 254) / 255; }

}  // namespace iir::tui
