#include "gfx/plot_frame.hpp"

#include <cmath>
#include <cstdio>

namespace iir::gfx {
namespace {

// Round to nearest, ties to even, in extended precision (the default
// floating-point rounding mode).
int roundEven(Real v) { return static_cast<int>(std::nearbyint(v)); }

std::string padLeft(std::string s, int width) {
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

constexpr std::string_view kTimeYCaption = "Y(N)";
constexpr std::string_view kTimeXCaption = "Номер отсчета N";

// Steps 1–3 of both frames: background, then the eleven horizontal grid lines
// with their F9.5 labels; label(i) gives the value of line i (0 = bottom).
template <typename Label>
void drawBackgroundAndYGrid(Canvas& c, const FrameGeometry& g, Label label) {
  c.setViewport(0, 0, g.maxX, g.maxY, true);
  c.setFillColour(kBlue);
  c.bar(0, 0, g.maxX, g.maxY);
  c.setColour(kLightGrey);
  c.setLineStyle(LineStyle::Dashed, 1);
  c.setTextAlign(HorizAlign::Left, VertAlign::Centre);
  for (int i = 0; i <= 10; ++i) {
    const int y = g.y0 - i * g.gridStepY;
    c.outTextXY(0, y, formatFixed5(label(i), 9));
    c.line(g.x0 - 5, y, g.x0 + g.pw, y);
  }
}

// Steps 5–10: captions, axes, arrowheads, and the plot area as the window.
void drawAxesAndCaptions(Canvas& c, const FrameGeometry& g, std::string_view title,
                         std::string_view yCaption, std::string_view xCaption) {
  c.setColour(kYellow);
  c.setLineStyle(LineStyle::Solid, 1);
  c.setTextAlign(HorizAlign::Left, VertAlign::Top);
  const int th = Canvas::textHeight("H");
  // The title is centred on the screen, not on the plot area.
  c.outTextXY((g.maxX - Canvas::textWidth(title)) / 2, 2 * th, title);
  c.outTextXY(5, 4 * th, yCaption);
  c.outTextXY(g.maxX - Canvas::textWidth(xCaption) - 5, g.maxY - th - 3, xCaption);

  c.line(g.x0, g.y0, g.xAxisEnd, g.y0);
  c.line(g.x0, g.y0, g.x0, g.yAxisTop);

  const int dx = g.maxX / 200;
  const int dyUp = g.maxY / 100;
  c.line(g.x0 - dx, dyUp + g.yAxisTop, g.x0, g.yAxisTop);
  c.line(g.x0 + dx, dyUp + g.yAxisTop, g.x0, g.yAxisTop);

  const int back = g.xAxisEnd - g.maxX / 100;
  c.line(back, g.y0 - g.maxY / 100, g.xAxisEnd, g.y0);
  c.line(back, g.y0 + g.maxY / 100, g.xAxisEnd, g.y0);

  c.setColour(kWhite);
  c.setLineStyle(LineStyle::Solid, 3);
  c.setViewport(g.x0, g.y0 - g.ph, g.x0 + g.pw, g.y0, true);
}

}  // namespace

FrameGeometry frameGeometry(int maxX, int maxY) {
  FrameGeometry g{};
  g.maxX = maxX;
  g.maxY = maxY;
  g.x0 = maxX / 8;
  g.y0 = maxY - maxY / 12;
  g.pw = roundEven(0.75L * maxX);
  g.ph = roundEven(0.75L * maxY);
  g.gridStepY = roundEven(maxY * 0.75L / 10);
  g.gridStepX = roundEven(maxX * 0.75L / 6);
  g.xAxisEnd = maxX - maxX / 12;
  g.yAxisTop = maxY / 8;
  return g;
}

std::string formatFixed5(Real value, int width) {
  const bool negative = value < 0;
  // Half up on the magnitude: the decimal digits of |value|·10⁵ + ½, cut.
  const Real scaled = std::floor(std::fabs(value) * 100000.0L + 0.5L);
  std::string digits;
  if (!std::isfinite(scaled)) {
    digits = std::isnan(value) ? "NaN" : "Inf";
  } else if (scaled < 1e18L) {
    const auto units = static_cast<unsigned long long>(scaled);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu.%05llu", units / 100000, units % 100000);
    digits = buf;
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5Lf", std::fabs(value));
    digits = buf;
  }
  // A value that rounds to zero prints without a sign.
  if (negative && scaled != 0) digits.insert(0, 1, '-');
  return padLeft(std::move(digits), width);
}

std::string formatInteger(long value, int width) { return padLeft(std::to_string(value), width); }

Canvas startGraphics(Adapter adapter) { return Canvas(adapter); }

void drawFrequencyFrame(Canvas& c, Real minf, Real maxf, Real maxy, std::string_view title,
                        std::string_view yCaption, std::string_view xCaption) {
  const FrameGeometry g = frameGeometry(c);
  drawBackgroundAndYGrid(c, g, [&](int i) { return maxy * (1 - 0.1L * i); });

  c.setTextAlign(HorizAlign::Centre, VertAlign::Top);
  const int labelTop = g.maxY - 3 * Canvas::textHeight("H");
  for (int i = 0; i <= 6; ++i) {
    const int x = g.x0 + i * g.gridStepX;
    c.outTextXY(x, labelTop, formatFixed5(minf + i * (maxf - minf) / 6, 8));
    c.line(x, g.y0 + 3, x, g.y0 - g.ph);
  }

  drawAxesAndCaptions(c, g, title, yCaption, xCaption);
}

void drawTimeFrame(Canvas& c, Real ymin, Real ymax, int lastSample, std::string_view title) {
  const FrameGeometry g = frameGeometry(c);
  drawBackgroundAndYGrid(c, g, [&](int i) { return ymin + 0.1L * i * (ymax - ymin); });

  // Sample axis: one column step per sample; a label (and its grid line) is
  // only drawn once the previous one lies a full label width behind, so the
  // labels never overlap however many samples there are.
  c.setTextAlign(HorizAlign::Centre, VertAlign::Top);
  const int labelTop = g.maxY - 3 * Canvas::textHeight("H");
  const int dxN = lastSample > 0 ? roundEven(g.maxX * 0.75L / lastSample) : 0;
  int last = g.x0 - 33;
  for (int i = 0; i <= lastSample; ++i) {
    const int x = i * dxN + g.x0;
    const std::string label = formatInteger(i, 4);
    if (x > last + Canvas::textWidth(label)) {
      last = x;
      c.outTextXY(x - 6, labelTop, label);
      c.line(x, g.y0 + 3, x, g.y0 - g.ph);
    }
  }

  drawAxesAndCaptions(c, g, title, kTimeYCaption, kTimeXCaption);
}

void drawLinearFrame(Canvas& c, Real xmin, Real xmax, Real ymin, Real ymax,
                     std::string_view title, std::string_view yCaption, std::string_view xCaption) {
  const FrameGeometry g = frameGeometry(c);
  drawBackgroundAndYGrid(c, g, [&](int i) { return ymin + 0.1L * i * (ymax - ymin); });
  c.setTextAlign(HorizAlign::Centre, VertAlign::Top);
  const int labelTop = g.maxY - 3 * Canvas::textHeight("H");
  for (int i = 0; i <= 6; ++i) {
    const int x = g.x0 + i * g.gridStepX;
    c.outTextXY(x, labelTop, formatFixed5(xmin + i * (xmax - xmin) / 6, 8));
    c.line(x, g.y0 + 3, x, g.y0 - g.ph);
  }
  drawAxesAndCaptions(c, g, title, yCaption, xCaption);
}

void finishPlot(Canvas& c) { c.setViewport(0, 0, c.maxX(), c.maxY(), false); }

}  // namespace iir::gfx
