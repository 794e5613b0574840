// The view that shows the tolerance scheme of one filter type in the
// specification dialog.
#pragma once

#include "input/type_picture_art.hpp"
#include "tui/view.hpp"

namespace iir {

// A plain view of kPictureWidth × kPictureHeight cells; it takes no input.
// Its colour 1 and colour 2 are the dialog's passive and active frame colours.
class TypePicture : public tui::View {
 public:
  // filterType: 0 low-pass, 1 high-pass, 2 band-pass, 3 band-stop.
  TypePicture(const tui::Rect& bounds, int filterType);
  void draw() override;
  int filterType() const { return filterType_; }

 private:
  int filterType_;
  PictureArt art_;
};

}  // namespace iir
