// Cost of putting one graphics page on the screen: the sixel encoding a
// sixel terminal receives, and the PNG behind the kitty protocol and --png.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gfx/plot_frame.hpp"
#include "gfx/png.hpp"
#include "gfx/presenter.hpp"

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

}  // namespace
