/*
 * Draws into a 16-colour indexed pixel buffer driven by a small set of state: colours, line style,
 * text alignment, viewport and pen. Drawing calls take viewport-relative coordinates, add the
 * viewport's top-left corner and end in plotScreen. plotScreen drops pixels off the screen and,
 * with clipping on, pixels outside the viewport. line() shortens very long lines to a band around
 * the screen before bresenham() walks them, and plotWide adds the 3-pixel width. Text is decoded
 * from UTF-8 and its 8×8 glyph bits are painted in the drawing colour.
 */
#include "gfx/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gfx/font8x8.hpp"

namespace iir::gfx {

// Vga gives 640×480 and Ega gives 640×350.
Canvas::Canvas(Adapter adapter) : Canvas(640, adapter == Adapter::Vga ? 480 : 350) {}

// Sizes below 1 become 1, so maxX() and maxY() are never negative and the buffer is never empty.
Canvas::Canvas(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  reset();
}

void Canvas::reset() {
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  colour_ = kWhite;
  fill_ = kWhite;
  style_ = LineStyle::Solid;
  lineWidth_ = 1;
  horiz_ = HorizAlign::Left;
  vert_ = VertAlign::Top;
  setViewport(0, 0, maxX(), maxY(), true);
}

void Canvas::setLineStyle(LineStyle style, int width) {
  style_ = style;
  // Any width other than 3, such as 2, becomes 1.
  lineWidth_ = width == 3 ? 3 : 1;
}

void Canvas::setTextAlign(HorizAlign horiz, VertAlign vert) {
  horiz_ = horiz;
  vert_ = vert;
}

void Canvas::setViewport(int left, int top, int right, int bottom, bool clip) {
  // Corners may come in any order; they are sorted before clamping, so (-10, 5, 700, 400) on
  // 640×480 becomes (0, 5, 639, 400).
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  vpLeft_ = std::clamp(left, 0, maxX());
  vpTop_ = std::clamp(top, 0, maxY());
  vpRight_ = std::clamp(right, 0, maxX());
  vpBottom_ = std::clamp(bottom, 0, maxY());
  clip_ = clip;
  penX_ = 0;
  penY_ = 0;
}

void Canvas::plotScreen(int sx, int sy, std::uint8_t colour) {
  // The screen bounds are always enforced, whatever clip_ says.
  if (sx < 0 || sy < 0 || sx > maxX() || sy > maxY()) return;
  if (clip_ && (sx < vpLeft_ || sx > vpRight_ || sy < vpTop_ || sy > vpBottom_)) return;
  pixels_[static_cast<std::size_t>(sy) * width_ + sx] = colour;
}

void Canvas::putPixel(int x, int y, std::uint8_t colour) {
  // Only the low 4 bits of the colour are kept, so 0x1F plots 15.
  plotScreen(vpLeft_ + x, vpTop_ + y, colour & 15);
}

std::uint8_t Canvas::getPixel(int x, int y) const {
  const int sx = vpLeft_ + x;
  const int sy = vpTop_ + y;
  // Only the screen bounds apply here; the clipping window does not limit reading.
  if (sx < 0 || sy < 0 || sx > maxX() || sy > maxY()) return 0;
  return at(sx, sy);
}

void Canvas::bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Limit to the window first so a huge rectangle costs no more than the screen.
  const int left = std::max(vpLeft_ + x1, clip_ ? vpLeft_ : 0);
  // With clipping off the limit is the screen, so the loop visits only visible pixels.
  const int right = std::min(vpLeft_ + x2, clip_ ? vpRight_ : maxX());
  const int top = std::max(vpTop_ + y1, clip_ ? vpTop_ : 0);
  const int bottom = std::min(vpTop_ + y2, clip_ ? vpBottom_ : maxY());
  for (int sy = top; sy <= bottom; ++sy) {
    for (int sx = left; sx <= right; ++sx) plotScreen(sx, sy, fill_);
  }
}

// The extra pixels lie across the line's major direction, so a 3-wide line keeps its width on both
// axes.
void Canvas::plotWide(int x, int y, bool mostlyHorizontal) {
  const int sx = vpLeft_ + x;
  const int sy = vpTop_ + y;
  plotScreen(sx, sy, colour_);
  if (lineWidth_ == 3) {
    if (mostlyHorizontal) {
      plotScreen(sx, sy - 1, colour_);
      plotScreen(sx, sy + 1, colour_);
    } else {
      plotScreen(sx - 1, sy, colour_);
      plotScreen(sx + 1, sy, colour_);
    }
  }
}

void Canvas::line(int x1, int y1, int x2, int y2) {
  // Bresenham steps through every point, so a line between wild coordinates
  // (far beyond the screen) would take billions of steps. Such a line is first
  // cut to a band around the screen (Liang–Barsky on the parametric form
  // P(t) = P1 + t·(P2 − P1)); the dash pattern keeps the phase it has at the
  // cut, so the visible part looks the same as if drawn in full.
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = static_cast<long long>(y2) - y1;
  // This is the Chebyshev length, which is the number of Bresenham steps.
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  // The limit is 32768 steps; shorter lines are drawn whole with phase 0.
  constexpr long long kMaxSteps = 1 << 15;
  if (steps <= kMaxSteps) {
    bresenham(x1, y1, x2, y2, 0);
    return;
  }
  // The bounds are in viewport coordinates: the screen widened by 16 pixels on each side, so
  // rounded cut ends stay off the visible area.
  const double margin = 16;
  const double lo[2] = {-vpLeft_ - margin, -vpTop_ - margin};
  const double hi[2] = {maxX() - vpLeft_ + margin, maxY() - vpTop_ + margin};
  const double p0[2] = {static_cast<double>(x1), static_cast<double>(y1)};
  const double d[2] = {static_cast<double>(dx), static_cast<double>(dy)};
  double t0 = 0;
  double t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      // A line parallel to this axis that lies outside the band has nothing to draw.
      if (p0[axis] < lo[axis] || p0[axis] > hi[axis]) return;
      continue;
    }
    // These are entry and exit parameters for this axis's slab; starting from [0, 1] keeps the cut
    // inside the segment.
    double ta = (lo[axis] - p0[axis]) / d[axis];
    double tb = (hi[axis] - p0[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return;  // misses the screen entirely
  const auto at = [&](double t, int axis) {
    return static_cast<int>(std::lround(p0[axis] + t * d[axis]));
  };
  // The phase is the number of steps skipped before the cut, modulo 16; for example t0 = 0.25 and
  // steps = 100000 give 25000 % 16 = 8.
  const auto phase = static_cast<unsigned>(std::llround(t0 * static_cast<double>(steps)) % 16);
  bresenham(at(t0, 0), at(t0, 1), at(t1, 0), at(t1, 1), phase);
}

void Canvas::bresenham(int x1, int y1, int x2, int y2, unsigned phase) {
  // From the first end point, so a dash pattern always starts there.
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  const bool mostlyHorizontal = dx >= dy;
  // This is the all-octant error term; from (0,0) to (3,1), err starts at 2 and the line visits
  // (0,0), (1,0), (2,1), (3,1).
  int err = dx - dy;
  int x = x1;
  int y = y1;
  for (unsigned step = phase;; ++step) {
    // step % 16 selects the pattern bit from the most significant bit down, so with 0xF8F8 steps
    // 0–4 are on and 5–7 are off.
    const bool on = style_ == LineStyle::Solid || ((kDashPattern >> (15 - step % 16)) & 1u) != 0;
    if (on) plotWide(x, y, mostlyHorizontal);
    // The end test comes after plotting, so both end points are drawn and a zero-length line is a
    // single pixel.
    if (x == x2 && y == y2) break;
    // Both tests can pass in one step, which gives a diagonal move.
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void Canvas::moveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::lineTo(int x, int y) {
  line(penX_, penY_, x, y);
  moveTo(x, y);
}

int Canvas::textWidth(std::string_view text) {
  // Width counts decoded code points, so a multibyte character, or a malformed byte turned into
  // U+FFFD, takes one 8-pixel cell.
  return 8 * static_cast<int>(decodeUtf8(text).size());
}

int Canvas::textHeight(std::string_view /*text*/) { return 8; }

void Canvas::outTextXY(int x, int y, std::string_view text) {
  const std::u32string codes = decodeUtf8(text);
  const int w = 8 * static_cast<int>(codes.size());
  // For centring, half the width is subtracted: "abc" is 24 pixels wide, so x = 100 puts its left
  // edge at 88.
  const int left = horiz_ == HorizAlign::Centre ? x - w / 2 : x;
  // Vertical centring moves up 4, half the glyph height.
  const int top = vert_ == VertAlign::Centre ? y - 4 : y;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const Glyph& g = glyph8x8(codes[i]);
    const int gx = vpLeft_ + left + 8 * static_cast<int>(i);
    for (int row = 0; row < 8; ++row) {
      for (int bit = 0; bit < 8; ++bit) {
        // 0x80 >> bit makes bit 0 the leftmost column; cleared bits leave the pixel as it was.
        if ((g[row] & (0x80 >> bit)) != 0) plotScreen(gx + bit, vpTop_ + top + row, colour_);
      }
    }
  }
}

}  // namespace iir::gfx
