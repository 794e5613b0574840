#include "tui/palette.hpp"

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

const Palette& Palette::blueWindow() {
  static const Palette p = [] {
    Palette b = grayDialog();
    b.framePassive = makeAttr(LightGray, Blue);
    b.frameActive = makeAttr(White, Blue);
    b.frameIcon = makeAttr(LightGreen, Blue);
    b.interior = makeAttr(Yellow, Blue);
    b.staticText = makeAttr(Yellow, Blue);
    b.labelNormal = makeAttr(LightGray, Blue);
    b.labelSelected = makeAttr(White, Blue);
    b.labelShortcut = makeAttr(Yellow, Blue);
    b.buttonShadow = makeAttr(Black, Blue);
    b.buttonDisabled = makeAttr(DarkGray, Blue);
    return b;
  }();
  return p;
}

const Palette& Palette::cyanWindow() {
  static const Palette p = [] {
    Palette c = grayDialog();
    c.framePassive = makeAttr(LightGray, Cyan);
    c.frameActive = makeAttr(White, Cyan);
    c.frameIcon = makeAttr(LightGreen, Cyan);
    c.interior = makeAttr(Black, Cyan);
    c.staticText = makeAttr(Black, Cyan);
    c.labelNormal = makeAttr(Black, Cyan);
    c.labelSelected = makeAttr(White, Cyan);
    c.labelShortcut = makeAttr(Yellow, Cyan);
    c.buttonShadow = makeAttr(Black, Cyan);
    c.buttonDisabled = makeAttr(DarkGray, Cyan);
    return c;
  }();
  return p;
}

}  // namespace iir::tui
