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

// Steps 1–3 of both frames: the eleven horizontal grid lines with their
// F9.5 labels, grey and dashed; label(i) gives the value of line i (0 = bottom).
template <typename Label>
void describeYGrid(FrameDescription& f, Label label) {
  const FrameGeometry& g = f.geometry;
  for (int i = 0; i <= 10; ++i) {
    const int y = g.y0 - i * g.gridStepY;
    f.texts.push_back({FrameTextRole::YLabel, 0, y, HorizAlign::Left, VertAlign::Centre,
                       kLightGrey, formatFixed5(label(i), 9)});
    f.lines.push_back({FrameLineRole::GridY, g.x0 - 5, y, g.x0 + g.pw, y, kLightGrey,
                       LineStyle::Dashed});
  }
}

// A vertical grid line from just below the x axis to the top of the plot area.
void describeXGridLine(FrameDescription& f, int x) {
  const FrameGeometry& g = f.geometry;
  f.lines.push_back(
      {FrameLineRole::GridX, x, g.y0 + 3, x, g.y0 - g.ph, kLightGrey, LineStyle::Dashed});
}

// The x axis of a frame over [xmin, xmax]: six equal steps, each with its
// F8.5 label centred under it and its grid line.
void describeXScale(FrameDescription& f, Real xmin, Real xmax) {
  const FrameGeometry& g = f.geometry;
  const int labelTop = g.maxY - 3 * Canvas::textHeight("H");
  f.xScaleSpan = 6 * g.gridStepX;
  for (int i = 0; i <= 6; ++i) {
    const int x = g.x0 + i * g.gridStepX;
    f.texts.push_back({FrameTextRole::XLabel, x, labelTop, HorizAlign::Centre, VertAlign::Top,
                       kLightGrey, formatFixed5(xmin + i * (xmax - xmin) / 6, 8)});
    describeXGridLine(f, x);
  }
}

// Steps 5–9: title and captions, axes and arrowheads, yellow and solid.
void describeAxesAndCaptions(FrameDescription& f, std::string_view title,
                             std::string_view yCaption, std::string_view xCaption) {
  const FrameGeometry& g = f.geometry;
  const int th = Canvas::textHeight("H");
  auto text = [&](FrameTextRole role, int x, int y, std::string_view s) {
    f.texts.push_back({role, x, y, HorizAlign::Left, VertAlign::Top, kYellow, std::string(s)});
  };
  // The title is centred on the screen, not on the plot area.
  text(FrameTextRole::Title, (g.maxX - Canvas::textWidth(title)) / 2, 2 * th, title);
  text(FrameTextRole::YCaption, 5, 4 * th, yCaption);
  text(FrameTextRole::XCaption, g.maxX - Canvas::textWidth(xCaption) - 5, g.maxY - th - 3,
       xCaption);

  auto line = [&](FrameLineRole role, int x1, int y1, int x2, int y2) {
    f.lines.push_back({role, x1, y1, x2, y2, kYellow, LineStyle::Solid});
  };
  line(FrameLineRole::Axis, g.x0, g.y0, g.xAxisEnd, g.y0);
  line(FrameLineRole::Axis, g.x0, g.y0, g.x0, g.yAxisTop);

  const int dx = g.maxX / 200;
  const int dyUp = g.maxY / 100;
  line(FrameLineRole::Arrow, g.x0 - dx, dyUp + g.yAxisTop, g.x0, g.yAxisTop);
  line(FrameLineRole::Arrow, g.x0 + dx, dyUp + g.yAxisTop, g.x0, g.yAxisTop);

  const int back = g.xAxisEnd - g.maxX / 100;
  line(FrameLineRole::Arrow, back, g.y0 - g.maxY / 100, g.xAxisEnd, g.y0);
  line(FrameLineRole::Arrow, back, g.y0 + g.maxY / 100, g.xAxisEnd, g.y0);
}

void drawText(Canvas& c, const FrameText& t) {
  c.setColour(t.colour);
  c.setTextAlign(t.horiz, t.vert);
  c.outTextXY(t.x, t.y, t.text);
}

void drawLine(Canvas& c, const FrameLine& l) {
  c.setColour(l.colour);
  c.setLineStyle(l.style, 1);
  c.line(l.x1, l.y1, l.x2, l.y2);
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
  // Every negative value keeps its sign, also one that rounds to zero.
  if (negative) digits.insert(0, 1, '-');
  return padLeft(std::move(digits), width);
}

std::string formatInteger(long value, int width) { return padLeft(std::to_string(value), width); }

Canvas startGraphics(Adapter adapter) { return Canvas(adapter); }

FrameDescription describeFrequencyFrame(const FrameGeometry& g, Real minf, Real maxf, Real maxy,
                                        std::string_view title, std::string_view yCaption,
                                        std::string_view xCaption) {
  FrameDescription f;
  f.geometry = g;
  describeYGrid(f, [&](int i) { return maxy * (1 - 0.1L * i); });
  describeXScale(f, minf, maxf);
  describeAxesAndCaptions(f, title, yCaption, xCaption);
  return f;
}

FrameDescription describeTimeFrame(const FrameGeometry& g, Real ymin, Real ymax, int lastSample,
                                   std::string_view title) {
  FrameDescription f;
  f.geometry = g;
  describeYGrid(f, [&](int i) { return ymin + 0.1L * i * (ymax - ymin); });

  // Sample axis: one column step per sample; a label (and its grid line) is
  // only drawn once the previous one lies a full label width behind, so the
  // labels never overlap however many samples there are.
  const int labelTop = g.maxY - 3 * Canvas::textHeight("H");
  const int dxN = lastSample > 0 ? roundEven(g.maxX * 0.75L / lastSample) : 0;
  int last = g.x0 - 33;
  for (int i = 0; i <= lastSample; ++i) {
    const int x = i * dxN + g.x0;
    std::string label = formatInteger(i, 4);
    if (x > last + Canvas::textWidth(label)) {
      last = x;
      f.texts.push_back({FrameTextRole::XLabel, x - 6, labelTop, HorizAlign::Centre,
                         VertAlign::Top, kLightGrey, std::move(label)});
      describeXGridLine(f, x);
    }
  }
  describeAxesAndCaptions(f, title, kTimeYCaption, kTimeXCaption);
  return f;
}

void drawFrame(Canvas& c, const FrameDescription& f) {
  const FrameGeometry& g = f.geometry;
  c.setViewport(0, 0, g.maxX, g.maxY, true);
  c.setFillColour(f.background);
  c.bar(0, 0, g.maxX, g.maxY);
  // The grid first, then the yellow texts and axes over it. Within one
  // colour the order does not change a pixel.
  for (int pass = 0; pass < 2; ++pass) {
    const bool titles = pass == 1;
    for (const FrameText& t : f.texts) {
      if ((t.role == FrameTextRole::YLabel || t.role == FrameTextRole::XLabel) != titles)
        drawText(c, t);
    }
    for (const FrameLine& l : f.lines) {
      if ((l.role == FrameLineRole::GridY || l.role == FrameLineRole::GridX) != titles)
        drawLine(c, l);
    }
  }
  c.setColour(f.curveColour);
  c.setLineStyle(LineStyle::Solid, 3);
  c.setViewport(g.x0, g.y0 - g.ph, g.x0 + g.pw, g.y0, true);
}

void drawFrequencyFrame(Canvas& c, Real minf, Real maxf, Real maxy, std::string_view title,
                        std::string_view yCaption, std::string_view xCaption) {
  drawFrame(c, describeFrequencyFrame(frameGeometry(c), minf, maxf, maxy, title, yCaption,
                                      xCaption));
}

void drawTimeFrame(Canvas& c, Real ymin, Real ymax, int lastSample, std::string_view title) {
  drawFrame(c, describeTimeFrame(frameGeometry(c), ymin, ymax, lastSample, title));
}

void drawCurve(Canvas& c, const std::vector<std::pair<int, int>>& points) {
  if (points.empty()) return;
  c.moveTo(points[0].first, points[0].second);
  for (std::size_t p = 1; p < points.size(); ++p) c.lineTo(points[p].first, points[p].second);
}

FrameDescription describeLinearFrame(const FrameGeometry& g, Real xmin, Real xmax, Real ymin,
                                     Real ymax, std::string_view title, std::string_view yCaption,
                                     std::string_view xCaption) {
  FrameDescription f;
  f.geometry = g;
  describeYGrid(f, [&](int i) { return ymin + 0.1L * i * (ymax - ymin); });
  describeXScale(f, xmin, xmax);
  describeAxesAndCaptions(f, title, yCaption, xCaption);
  return f;
}

void drawLinearFrame(Canvas& c, Real xmin, Real xmax, Real ymin, Real ymax,
                     std::string_view title, std::string_view yCaption, std::string_view xCaption) {
  drawFrame(c, describeLinearFrame(frameGeometry(c), xmin, xmax, ymin, ymax, title, yCaption,
                                   xCaption));
}

void finishPlot(Canvas& c) { c.setViewport(0, 0, c.maxX(), c.maxY(), false); }

}  // namespace iir::gfx
