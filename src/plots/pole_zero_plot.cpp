#include "plots/pole_zero_plot.hpp"

#include <algorithm>
#include <cmath>

#include "design/numeric.hpp"
#include "gfx/plot_frame.hpp"

namespace iir::plots {

namespace {

constexpr Real kMinRadius = 1.25L;
constexpr Real kRadiusStep = 0.25L;
constexpr Real kMaxRadius = 5;
// Room left around the farthest root.
constexpr Real kMargin = 1.05L;

// Half-sizes of the marks in pixels: the exact root's mark is the larger, so
// that a quantised root on the same spot still shows inside it.
constexpr int kExactMark = 7;
constexpr int kQuantisedMark = 4;
constexpr int kCircleSegments = 180;
constexpr int kMarkSegments = 16;

int roundEven(Real v) { return static_cast<int>(std::nearbyint(v)); }

// A small circle (a zero) or a diagonal cross (a pole) centred on (x, y).
void drawMark(gfx::Canvas& c, RootKind kind, int x, int y, int half) {
  if (kind == RootKind::Pole) {
    c.line(x - half, y - half, x + half, y + half);
    c.line(x - half, y + half, x + half, y - half);
    return;
  }
  c.moveTo(x + half, y);
  for (int k = 1; k <= kMarkSegments; ++k) {
    const Real a = 2 * kPi * k / kMarkSegments;
    c.lineTo(roundEven(x + half * std::cos(a)), roundEven(y - half * std::sin(a)));
  }
}

// Plot-area coordinates of the z-plane: the origin in the middle, one unit
// `scale` pixels in both directions.
struct ZPlane {
  Real cx;
  Real cy;
  Real scale;
  int x(Real re) const { return clampPixel(cx + re * scale); }
  int y(Real im) const { return clampPixel(cy - im * scale); }
  // Far-off points stay far off, but within the range of int.
  static int clampPixel(Real v) { return roundEven(std::clamp<Real>(v, -10000, 10000)); }
};

void drawRoots(gfx::Canvas& c, const ZPlane& plane, const std::vector<CascadeRoot>& roots,
               std::uint8_t colour, int half) {
  c.setColour(colour);
  c.setLineStyle(gfx::LineStyle::Solid, 1);
  for (const CascadeRoot& r : roots) {
    if (!std::isfinite(r.z.re) || !std::isfinite(r.z.im)) continue;
    drawMark(c, r.kind, plane.x(r.z.re), plane.y(r.z.im), half);
  }
}

}  // namespace

std::vector<CascadeRoot> cascadeRoots(const std::vector<SectionPolynomials>& cascade) {
  std::vector<CascadeRoot> roots;
  for (std::size_t i = 0; i < cascade.size(); ++i) {
    const int section = static_cast<int>(i);
    // A first-order section's c0 + c1·z⁻¹ is c0·z + c1 over z: its root at
    // the origin belongs to the factor z⁻¹ that numerator and denominator
    // share and that cancels.
    auto rootsOf = [&](const Polynomial& c) {
      return polynomialRoots(cascade[i].firstOrder ? Polynomial{0, c[0], c[1]} : c);
    };
    for (const Root& z : rootsOf(cascade[i].num)) roots.push_back({RootKind::Zero, section, z});
    for (const Root& z : rootsOf(cascade[i].den)) roots.push_back({RootKind::Pole, section, z});
  }
  return roots;
}

Real poleZeroRadius(const std::vector<CascadeRoot>& roots, Real aspect) {
  Real extent = 0;
  for (const CascadeRoot& r : roots) {
    const Real e = std::fmax(std::fabs(r.z.im), std::fabs(r.z.re) / aspect);
    if (std::isfinite(e)) extent = std::fmax(extent, e);
  }
  if (extent * kMargin <= kMinRadius) return kMinRadius;
  return std::fmin(kMaxRadius, std::ceil(extent * kMargin / kRadiusStep) * kRadiusStep);
}

void drawPoleZeroPage(gfx::Canvas& c, const std::vector<CascadeRoot>& quantised,
                      const std::vector<CascadeRoot>& exact, int wordLength) {
  const gfx::FrameGeometry g = gfx::frameGeometry(c);
  const Real aspect = static_cast<Real>(g.pw) / g.ph;
  std::vector<CascadeRoot> all = quantised;
  all.insert(all.end(), exact.begin(), exact.end());
  const Real R = poleZeroRadius(all, aspect);

  gfx::drawLinearFrame(c, -R * aspect, R * aspect, -R, R, kPoleZeroTitle, kPoleZeroYCaption,
                       kPoleZeroXCaption);
  const ZPlane plane{g.pw / 2.0L, g.ph / 2.0L, g.ph / (2 * R)};

  // The unit circle, solid in the grid's colour: the boundary of stability.
  c.setColour(gfx::kLightGrey);
  c.setLineStyle(gfx::LineStyle::Solid, 1);
  c.moveTo(plane.x(1), plane.y(0));
  for (int k = 1; k <= kCircleSegments; ++k) {
    const Real a = 2 * kPi * k / kCircleSegments;
    c.lineTo(plane.x(std::cos(a)), plane.y(std::sin(a)));
  }

  drawRoots(c, plane, exact, kExactColour, kExactMark);
  drawRoots(c, plane, quantised, kQuantisedColour, kQuantisedMark);
  gfx::finishPlot(c);

  // Legend at the top right, each line in its marks' colour.
  const std::string labels[2] = {"разрядность " + std::to_string(wordLength), "без квантования"};
  const std::uint8_t colours[2] = {kQuantisedColour, kExactColour};
  const int halves[2] = {kQuantisedMark, kExactMark};
  const int th = gfx::Canvas::textHeight("H");
  const int marks = 2 * (2 * kExactMark + 4);
  const int width =
      marks + std::max(gfx::Canvas::textWidth(labels[0]), gfx::Canvas::textWidth(labels[1]));
  const int left = g.maxX - 5 - width;
  c.setTextAlign(gfx::HorizAlign::Left, gfx::VertAlign::Centre);
  c.setLineStyle(gfx::LineStyle::Solid, 1);
  for (int row = 0; row < 2; ++row) {
    const int y = 2 * th + th / 2 + row * 2 * th;
    c.setColour(colours[row]);
    drawMark(c, RootKind::Pole, left + kExactMark, y, halves[row]);
    drawMark(c, RootKind::Zero, left + 3 * kExactMark + 4, y, halves[row]);
    c.outTextXY(left + marks, y, labels[row]);
  }
  c.setTextAlign(gfx::HorizAlign::Left, gfx::VertAlign::Top);
}

}  // namespace iir::plots
