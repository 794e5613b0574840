#include <sixel.h>

#include <array>
#include <vector>

#include "gfx/palette.hpp"
#include "gfx/presenter.hpp"

namespace iir::gfx {
namespace {

int appendTo(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return 0;
}

}  // namespace

std::string encodeSixel(const Canvas& canvas) {
  // The canvas already is a paletted image, so no quantising: the dither
  // object only carries the 16 adapter colours and the indices pass through.
  std::string out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, appendTo, &out, nullptr))) return {};
  if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(kPalette.size()), nullptr))) {
    sixel_output_unref(output);
    return {};
  }
  std::array<unsigned char, 3 * kPalette.size()> palette{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[3 * i] = kPalette[i].r;
    palette[3 * i + 1] = kPalette[i].g;
    palette[3 * i + 2] = kPalette[i].b;
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  // 7-bit escapes (ESC P … ESC \): 8-bit C1 controls break in UTF-8 terminals.
  sixel_output_set_8bit_availability(output, 0);

  std::vector<unsigned char> pixels(canvas.pixels().begin(), canvas.pixels().end());
  const SIXELSTATUS status =
      sixel_encode(pixels.data(), canvas.width(), canvas.height(), 8, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  if (SIXEL_FAILED(status)) return {};
  return out;
}

}  // namespace iir::gfx
