// Cost of putting one graphics page on the screen: the sixel encoding a
// sixel terminal receives, the PNG behind the kitty protocol and --png, and
// the text page of a terminal without pixel graphics (target: well under
// 5 ms to compose and encode at 80 × 25).
#include <benchmark/benchmark.h>

#include <cmath>

#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"
#include "gfx/presenter.hpp"
#include "gfx/text_page.hpp"

namespace {

iir::gfx::Canvas samplePage() {
  using namespace iir::gfx;
  Canvas c(Adapter::Vga);
  drawFrequencyFrame(c, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн");
  const FrameGeometry g = frameGeometry(c);
  c.moveTo(0, 0);
  for (int p = 1; p <= g.pw; ++p) {
    c.lineTo(p, static_cast<int>(g.ph / 2 + g.ph / 3 * std::sin(p / 25.0)));
  }
  finishPlot(c);
  return c;
}

void BM_EncodeSixel(benchmark::State& state) {
  const iir::gfx::Canvas page = samplePage();
  for (auto _ : state) benchmark::DoNotOptimize(iir::gfx::encodeSixel(page));
}
BENCHMARK(BM_EncodeSixel)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state) {
  const iir::gfx::Canvas page = samplePage();
  for (auto _ : state) benchmark::DoNotOptimize(iir::gfx::encodePng(page));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_EncodeBlocks(benchmark::State& state) {
  const iir::gfx::Canvas page = samplePage();
  for (auto _ : state) benchmark::DoNotOptimize(iir::gfx::encodeBlocks(page, 80, 24));
}
BENCHMARK(BM_EncodeBlocks)->Unit(benchmark::kMillisecond);

// The magnitude page as a description: the frame's texts and lines and a
// curve of PW + 1 points, as the plot hands it to the terminal.
iir::gfx::PlotPage samplePlotPage() {
  using namespace iir::gfx;
  const FrameGeometry g = frameGeometry(Canvas(Adapter::Vga));
  PlotPage page{describeFrequencyFrame(g, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн"), {}};
  for (int p = 0; p <= g.pw; ++p)
    page.curve.emplace_back(p, static_cast<int>(g.ph / 2 + g.ph / 3 * std::sin(p / 25.0)));
  return page;
}

void BM_TextPage(benchmark::State& state) {
  const iir::gfx::PlotPage page = samplePlotPage();
  const int cols = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        iir::gfx::encodeTextPage(iir::gfx::composeTextPage(page, cols, rows), state.range(2) != 0));
  }
}
BENCHMARK(BM_TextPage)
    ->Args({80, 25, 0})
    ->Args({80, 25, 1})
    ->Args({200, 60, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
