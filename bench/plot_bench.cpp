// One magnitude page of the default design: evaluating the 480 points of
// the curve, drawing the frame and the curve, and encoding the page for the
// terminal (sixel) and for a file (PNG). The whole page should take well
// under 20 ms.
#include <benchmark/benchmark.h>

#include "engine/design_filter.hpp"
#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"
#include "gfx/presenter.hpp"
#include "plots/response_plots.hpp"

namespace {

using namespace iir;

// Each benchmark designs this elliptic band-pass (Fa1 0.2, Fa2 0.8, Fp1 0.3, Fp2 0.7, Ap 0.1 dB,
// Aa 45 dB) outside its timed loop, so design time never enters these figures.
FilterRecord defaultDesign() {
  return designFilter(Approximation::Elliptic, FilterType::BandPass, Edges{0.2L, 0.8L, 0.3L, 0.7L},
                      0.1L, 45);
}

const plots::MagnitudeRange kRange{0, 1, 80, 1};

void BM_MagnitudeEvaluate(benchmark::State& state) {
  auto record = defaultDesign();
  for (auto _ : state) {
    // The same range and sizes are used in every benchmark here, so the separate stage timings add
    // up to the end-to-end one.
    auto pages = plots::computeMagnitudePages(record, kRange, 479, 359);
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_MagnitudeEvaluate)->Unit(benchmark::kMillisecond);

void BM_MagnitudeDraw(benchmark::State& state) {
  auto record = defaultDesign();
  const auto pages = plots::computeMagnitudePages(record, kRange, 479, 359);
  // The canvas is made once and drawn over on every iteration, so the loop times drawing alone,
  // not canvas setup.
  gfx::Canvas canvas = gfx::startGraphics(gfx::Adapter::Vga);
  for (auto _ : state) {
    plots::drawMagnitudePage(canvas, kRange, pages[0]);
    // Touching the pixels keeps the compiler from discarding the drawing as unused.
    benchmark::DoNotOptimize(canvas.pixels().data());
  }
}
BENCHMARK(BM_MagnitudeDraw)->Unit(benchmark::kMillisecond);

// Builds one finished page up front so the encoder benchmarks below time only the encoding.
gfx::Canvas drawnPage() {
  auto record = defaultDesign();
  const auto pages = plots::computeMagnitudePages(record, kRange, 479, 359);
  gfx::Canvas canvas = gfx::startGraphics(gfx::Adapter::Vga);
  plots::drawMagnitudePage(canvas, kRange, pages[0]);
  return canvas;
}

void BM_MagnitudeEncodeSixel(benchmark::State& state) {
  const gfx::Canvas canvas = drawnPage();
  for (auto _ : state) benchmark::DoNotOptimize(gfx::encodeSixel(canvas));
}
BENCHMARK(BM_MagnitudeEncodeSixel)->Unit(benchmark::kMillisecond);

void BM_MagnitudeEncodePng(benchmark::State& state) {
  const gfx::Canvas canvas = drawnPage();
  for (auto _ : state) benchmark::DoNotOptimize(gfx::encodePng(canvas));
}
BENCHMARK(BM_MagnitudeEncodePng)->Unit(benchmark::kMillisecond);

// Evaluate, draw and encode both ways: what one page costs end to end.
void BM_MagnitudePageWhole(benchmark::State& state) {
  auto record = defaultDesign();
  gfx::Canvas canvas = gfx::startGraphics(gfx::Adapter::Vga);
  for (auto _ : state) {
    // Unlike BM_MagnitudeDraw, evaluation is inside the loop here, because this measures the whole
    // page.
    const auto pages = plots::computeMagnitudePages(record, kRange, 479, 359);
    plots::drawMagnitudePage(canvas, kRange, pages[0]);
    benchmark::DoNotOptimize(gfx::encodeSixel(canvas));
    benchmark::DoNotOptimize(gfx::encodePng(canvas));
  }
}
// Five repetitions, with only their mean, median and deviation reported, steady the figure that is
// checked against the 20 ms target.
BENCHMARK(BM_MagnitudePageWhole)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_StepResponsePage(benchmark::State& state) {
  auto record = defaultDesign();
  gfx::Canvas canvas = gfx::startGraphics(gfx::Adapter::Vga);
  for (auto _ : state) {
    // True selects the step response, matching CmdStep and the title passed below.
    plots::TimeResponse t = plots::simulateTimeResponse(record, true, 239);
    plots::roundForDisplay(t, record.wordLength);
    plots::drawTimeResponsePage(canvas, t, plots::timeResponseTitle(true));
    benchmark::DoNotOptimize(canvas.pixels().data());
  }
}
BENCHMARK(BM_StepResponsePage)->Unit(benchmark::kMillisecond);

}  // namespace
