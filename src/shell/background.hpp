// The desktop background: the light-shade pattern with the title word in
// large letters, each lit pixel of an 8×8 glyph one medium-shade cell.
#pragma once

#include <array>

#include "tui/program.hpp"

namespace iir {

class DesktopBackground : public tui::Background {
 public:
  explicit DesktopBackground(const tui::Rect& bounds);
  void draw() override;

  static constexpr char32_t kWord[] = U"Korvantel";
  // Desktop column of each letter's left glyph edge; the glyphs stand in
  // desktop rows kTopRow..kTopRow+7.
  static constexpr std::array<int, 9> kColumns = {3, 9, 17, 32, 40, 46, 52, 60, 68};
  static constexpr int kBottomRow = 14;
  static constexpr int kTopRow = kBottomRow - 7;
};

}  // namespace iir
