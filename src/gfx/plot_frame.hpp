// The common layout of the response graphs: a blue page with a dashed grey
// grid and its numeric labels, yellow axes with arrowheads, a title and two
// axis captions, and the plot area left as a clipped drawing window in which
// the caller draws its curve in thick white lines.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/real.hpp"
#include "gfx/canvas.hpp"

namespace iir::gfx {

// Pixel geometry of the frames for a screen of largest coordinates maxX,
// maxY. Round() below is to nearest with ties to even.
struct FrameGeometry {
  int maxX;
  int maxY;
  int x0;         // left edge of the plot area, the y axis: maxX div 8
  int y0;         // bottom edge of the plot area, the x axis: maxY − maxY div 12
  int pw;         // plot width: Round(0.75·maxX)
  int ph;         // plot height: Round(0.75·maxY)
  int gridStepY;  // Round(maxY·0.75/10)
  int gridStepX;  // frequency frame: Round(maxX·0.75/6)
  int xAxisEnd;   // maxX − maxX div 12
  int yAxisTop;   // maxY div 8
};

FrameGeometry frameGeometry(int maxX, int maxY);
inline FrameGeometry frameGeometry(const Canvas& canvas) {
  return frameGeometry(canvas.maxX(), canvas.maxY());
}

// Fixed notation with five decimals, rounded half up, right-aligned in
// `width` characters (wider when needed, "-" in front of a negative value):
// F9.5 of 80 is " 80.00000", F8.5 of 0 is " 0.00000".
std::string formatFixed5(Real value, int width);
// An integer right-aligned in `width` characters: I4 of 17 is "  17".
std::string formatInteger(long value, int width);

// What a frame shows, as one description that every way of showing a page
// draws from: the pixel frame below, and the text page of a terminal without
// pixel graphics, which sets the same strings as characters. Positions are
// screen pixels of the frame's geometry.
enum class FrameTextRole { YLabel, XLabel, Title, YCaption, XCaption };
struct FrameText {
  FrameTextRole role;
  int x;  // anchor point; the alignment says which point of the text it is
  int y;
  HorizAlign horiz;
  VertAlign vert;
  std::uint8_t colour;
  std::string text;  // UTF-8
};

// GridY: a horizontal grid line (one per y label); GridX: a vertical one (one
// per x label); Axis and Arrow: the two axes and their arrowheads.
enum class FrameLineRole { GridY, GridX, Axis, Arrow };
struct FrameLine {
  FrameLineRole role;
  int x1;
  int y1;
  int x2;
  int y2;
  std::uint8_t colour;
  LineStyle style;  // 1 pixel wide
};

struct FrameDescription {
  FrameGeometry geometry;
  std::uint8_t background = kBlue;
  std::uint8_t curveColour = kWhite;
  // Pixels from the y axis to the x grid's value at the curve's right end
  // (the x of point PW): six grid steps on a frame of six equal steps, 0
  // where the grid and the curve share their columns (PW itself).
  int xScaleSpan = 0;
  std::vector<FrameText> texts;
  std::vector<FrameLine> lines;
};

FrameDescription describeFrequencyFrame(const FrameGeometry& g, Real minf, Real maxf, Real maxy,
                                        std::string_view title, std::string_view yCaption,
                                        std::string_view xCaption);
FrameDescription describeTimeFrame(const FrameGeometry& g, Real ymin, Real ymax, int lastSample,
                                   std::string_view title);
FrameDescription describeLinearFrame(const FrameGeometry& g, Real xmin, Real xmax, Real ymin,
                                     Real ymax, std::string_view title, std::string_view yCaption,
                                     std::string_view xCaption);

// Draws a described frame: the background, the grid and its labels, then the
// titles and axes over them. Leaves colour 15, solid 3-pixel lines and the
// plot area as the clipped drawing window.
void drawFrame(Canvas& canvas, const FrameDescription& frame);

// A finished page as a description: its frame, the curve through its points
// in plot-area coordinates (x 0..pw, y 0 at the top to ph at the bottom; the
// rows just outside, -1 and ph + 1, stand for values beyond the edges), and
// where it stands in the plot's run of pages.
struct PlotPage {
  FrameDescription frame;
  std::vector<std::pair<int, int>> curve;
  int pageNumber = 1;
  int pageCount = 1;
};

// Start graphics: a fresh, black page of the adapter's size.
Canvas startGraphics(Adapter adapter);

// The frequency frame: y grid labelled maxy at the bottom to 0 at the top
// (attenuation in dB grows downwards), x grid of six steps from minf to maxf.
// Leaves colour 15, solid 3-pixel lines and the plot area as the clipped
// drawing window.
void drawFrequencyFrame(Canvas& canvas, Real minf, Real maxf, Real maxy, std::string_view title,
                        std::string_view yCaption, std::string_view xCaption);

// The time frame: y grid from ymin at the bottom to ymax at the top, a sample
// axis 0..lastSample thinned so its four-character labels never overlap, and
// the fixed captions "Y(N)" and "Номер отсчета N". Same end state as above.
void drawTimeFrame(Canvas& canvas, Real ymin, Real ymax, int lastSample, std::string_view title);

// A frame with two linear scales: the y grid labelled ymin at the bottom to
// ymax at the top, the x grid of six steps from xmin to xmax. Same end state
// as above.
void drawLinearFrame(Canvas& canvas, Real xmin, Real xmax, Real ymin, Real ymax,
                     std::string_view title, std::string_view yCaption, std::string_view xCaption);

// The curve of a page: a polyline through its points, drawn from the pen.
void drawCurve(Canvas& canvas, const std::vector<std::pair<int, int>>& points);

// Finish a plot: the whole screen becomes the drawing window again, without
// clipping beyond the screen. When copy to printer is on the caller then
// prints the page (printHardcopy in gfx/hardcopy.hpp).
void finishPlot(Canvas& canvas);

}  // namespace iir::gfx
