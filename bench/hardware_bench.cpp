// Speed of the hardware layer: the bit-true model in section-samples per
// second (goal: at least 10 million at B = 16 on one core).
#include <benchmark/benchmark.h>

#include <sstream>

#include "cli/simulate_command.hpp"
#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/headroom.hpp"
#include "hardware/signals.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"

namespace iir::hw {
namespace {

// A Chebyshev band-pass of ten second-order sections.
FilterRecord tenSections() {
  return designFilter(Approximation::Chebyshev, FilterType::BandPass, {0.2L, 0.6L, 0.3L, 0.5L}, 1,
                      95);
}

void simulateCascade(benchmark::State& state) {
  const int B = static_cast<int>(state.range(0));
  const int W = static_cast<int>(state.range(1));
  auto record = tenSections();
  record = quantised(record, W);
  const DaCascade cascade = daCascade(record);
  const Signal signal = makeSignal({"sine:0.4", 0.9, 4096, 0}, B);
  for (auto _ : state) {
    const SimulationResult r = simulate(cascade, signal.codes, B, Overflow::Saturate);
    benchmark::DoNotOptimize(r.output.data());
  }
  state.counters["section_samples/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(signal.codes.size()) *
          static_cast<double>(cascade.sections.size()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(simulateCascade)
    ->Args({16, 24})
    ->Args({16, 63})
    ->Args({32, 63})
    ->Unit(benchmark::kMicrosecond);

// What one simulate() call of the Python module does for a million samples
// (bench/python_simulate.py times the same work from Python): the bit-true
// run, the ideal cascade, the accuracy and the limit-cycle check.
void simulateMillionSamples(benchmark::State& state) {
  constexpr int B = 16;
  auto record = tenSections();
  record = quantised(record, 16);
  const DaCascade cascade = daCascade(record);
  const Signal signal = makeSignal({"sine:0.4", 0.9, 1'000'000, 0}, B);
  for (auto _ : state) {
    const SimulationResult r = simulate(cascade, signal.codes, B, Overflow::Saturate);
    const Accuracy a = accuracy(r.output, idealOutput(cascade, signal.codes, B), B);
    const LimitCycle cycle = findLimitCycle(r.output, signal.zeros);
    benchmark::DoNotOptimize(a.snrDb);
    benchmark::DoNotOptimize(cycle.period);
  }
}
BENCHMARK(simulateMillionSamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace iir::hw

namespace iir::hw {
namespace {

// The whole search over W for a ten-section design, for the ROM words and
// the coefficient table together (goal: under 20 ms).
void minimumWordLength(benchmark::State& state) {
  auto record = tenSections();
  for (auto _ : state) {
    benchmark::DoNotOptimize(minWordLength(record));
  }
  state.counters["W"] = minWordLength(record);
}
BENCHMARK(minimumWordLength)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace iir::hw

namespace iir::cli {
namespace {

// The default design (elliptic band-pass) as `simulate` runs it end to end:
// a million samples through the bit-true model, the ideal cascade and the
// SNR, with the headroom, printed as the text summary or as JSON (goal:
// under 0.25 s for every signal; the impulse and the step equally fast).
// Peak memory does not grow with the count: measure it on the binary, e.g.
//   /usr/bin/time -f %M iirdesign simulate ... --samples 10000000 --zeros 10000000 --json
void simulateDefaultDesign(benchmark::State& state, const char* signal, bool json) {
  auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                             {0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
  SimulateOptions options;
  options.command = "simulate";
  options.signal.dataBits = 16;
  options.signal.request = {signal, 1, 1'000'000, 0};
  options.json = json;
  for (auto _ : state) {
    std::ostringstream out, err;
    const int code = simulateRecord(record, options, out, err);
    if (code != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
  state.counters["samples/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(simulateDefaultDesign, impulse, "impulse", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(simulateDefaultDesign, step, "step", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(simulateDefaultDesign, sine, "sine:0.37", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(simulateDefaultDesign, impulse_json, "impulse", true)
    ->Unit(benchmark::kMillisecond);

// The headroom of a ten-section design: one pass of its impulse response
// until it has died away.
void peakGains(benchmark::State& state) {
  auto record = iir::hw::tenSections();
  record = quantised(record, 24);
  const hw::DaCascade cascade = hw::daCascade(record);
  for (auto _ : state) benchmark::DoNotOptimize(hw::partialCascadeGains(cascade));
}
BENCHMARK(peakGains)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace iir::cli
