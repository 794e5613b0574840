// Time of one complete design, from the specification to the ROM map, for
// every filter type and approximation and for the largest designs accepted.
#include <benchmark/benchmark.h>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"

namespace iir {
namespace {

struct Spec {
  FilterType type;
  Edges edges;  // Fa1, Fa2, Fp1, Fp2
  Real ap, aa;
};

// Representative specifications: moderate transition bands, 1 dB / 40 dB.
constexpr Spec kLowPassSpec{FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 40};
constexpr Spec kHighPassSpec{FilterType::HighPass, {0.2L, 0, 0.3L, 0}, 1, 40};
constexpr Spec kBandPassSpec{FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}, 1, 40};
constexpr Spec kBandStopSpec{FilterType::BandStop, {0.3L, 0.7L, 0.2L, 0.8L}, 1, 40};
// The largest accepted designs: a Butterworth low-pass of order 40
// (20 sections) and a Butterworth band-pass of prototype order 31
// (31 sections, every slot in use).
constexpr Spec kOrder40LowPass{FilterType::LowPass, {0.25L, 0, 0.2L, 0}, 1, 76};
constexpr Spec kLargestBandPass{FilterType::BandPass, {0.28L, 0.52L, 0.3L, 0.5L}, 1, 42};

void designOnce(benchmark::State& state, Approximation approximation, Spec spec) {
  for (auto _ : state) {
    auto record = designFilter(approximation, spec.type, spec.edges, spec.ap, spec.aa);
    if (record.refused()) {
      state.SkipWithError("design refused");
      break;
    }
    benchmark::DoNotOptimize(record.rom[0][31]);
    state.counters["sections"] = record.lastSection + 1;
  }
}

#define IIR_DESIGN_BENCH(name, approximation, spec)                       \
  BENCHMARK_CAPTURE(designOnce, name, Approximation::approximation, spec) \
      ->Unit(benchmark::kMicrosecond)

IIR_DESIGN_BENCH(butterworth_lowpass, Butterworth, kLowPassSpec);
IIR_DESIGN_BENCH(butterworth_highpass, Butterworth, kHighPassSpec);
IIR_DESIGN_BENCH(butterworth_bandpass, Butterworth, kBandPassSpec);
IIR_DESIGN_BENCH(butterworth_bandstop, Butterworth, kBandStopSpec);
IIR_DESIGN_BENCH(chebyshev_lowpass, Chebyshev, kLowPassSpec);
IIR_DESIGN_BENCH(chebyshev_highpass, Chebyshev, kHighPassSpec);
IIR_DESIGN_BENCH(chebyshev_bandpass, Chebyshev, kBandPassSpec);
IIR_DESIGN_BENCH(chebyshev_bandstop, Chebyshev, kBandStopSpec);
IIR_DESIGN_BENCH(elliptic_lowpass, Elliptic, kLowPassSpec);
IIR_DESIGN_BENCH(elliptic_highpass, Elliptic, kHighPassSpec);
IIR_DESIGN_BENCH(elliptic_bandpass, Elliptic, kBandPassSpec);
IIR_DESIGN_BENCH(elliptic_bandstop, Elliptic, kBandStopSpec);
IIR_DESIGN_BENCH(butterworth_lowpass_order40, Butterworth, kOrder40LowPass);
IIR_DESIGN_BENCH(butterworth_bandpass_31_sections, Butterworth, kLargestBandPass);

}  // namespace
}  // namespace iir
