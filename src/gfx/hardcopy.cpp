/*
 * Prints a canvas on an ESC/P printer through the caller's byte sink. printHardcopy wraps the page
 * in line-spacing commands and sends one hardcopyBand per eight pixel rows, asking stopRequested
 * before each band.
 */
#include "gfx/hardcopy.hpp"

#include <array>

namespace iir::gfx {
namespace {

constexpr std::array<std::uint8_t, 3> kEightDotSpacing = {0x1B, 0x33, 0x18};  // 24/216 inch
constexpr std::array<std::uint8_t, 2> kSixthInchSpacing = {0x1B, 0x32};
constexpr int kMarginSpaces = 15;

// Colours 0 and 1 leave the paper blank; every other index fires a pin.
bool inked(std::uint8_t colour) { return colour != kBlack && colour != kBlue; }

}  // namespace

std::vector<std::uint8_t> hardcopyBand(const Canvas& canvas, int top) {
  const int columns = canvas.maxX() + 1;
  std::vector<std::uint8_t> out;
  out.reserve(4 + static_cast<std::size_t>(columns) + 1 + kMarginSpaces);
  out.push_back(0x1B);
  out.push_back(0x4C);
  // nL nH is the column count, low byte first: 640 columns give 80h 02h.
  out.push_back(static_cast<std::uint8_t>(columns % 256));
  out.push_back(static_cast<std::uint8_t>(columns / 256));
  for (int x = 0; x < columns; ++x) {
    std::uint8_t byte = 0;
    // In the last band, rows past maxY stay zero bits, so that band prints partly blank.
    for (int i = 0; i < 8 && top + i <= canvas.maxY(); ++i) {
      if (inked(canvas.at(x, top + i))) byte |= static_cast<std::uint8_t>(0x80 >> i);
    }
    out.push_back(byte);
  }
  out.push_back(0x0A);
  out.insert(out.end(), kMarginSpaces, ' ');
  return out;
}

HardcopyResult printHardcopy(const Canvas& canvas, const ByteSink& sink,
                             const StopRequested& stopRequested) {
  if (!sink(kEightDotSpacing)) return HardcopyResult::WriteFailed;
  HardcopyResult result = HardcopyResult::Complete;
  // With maxY 349 the bands start at 0, 8, …, 344, and the last one covers rows 344–349.
  for (int top = 0; top < canvas.maxY(); top += 8) {
    if (stopRequested && stopRequested()) {
      result = HardcopyResult::Stopped;
      break;
    }
    if (!sink(hardcopyBand(canvas, top))) return HardcopyResult::WriteFailed;
  }
  if (!sink(kSixthInchSpacing)) return HardcopyResult::WriteFailed;
  return result;
}

}  // namespace iir::gfx
