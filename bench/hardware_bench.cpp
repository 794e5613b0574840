// Speed of the hardware layer: the bit-true model in section-samples per
// second (goal: at least 10 million at B = 16 on one core).
#include <benchmark/benchmark.h>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/signals.hpp"
#include "hardware/word_length.hpp"
#include "realise/realise.hpp"

namespace iir::hw {
namespace {

// A Chebyshev band-pass of ten second-order sections.
std::unique_ptr<FilterRecord> tenSections() {
  return designFilter(Approximation::Chebyshev, kBandPass, {0.2L, 0.6L, 0.3L, 0.5L}, 1, 95);
}

void simulateCascade(benchmark::State& state) {
  const int B = static_cast<int>(state.range(0));
  const int W = static_cast<int>(state.range(1));
  auto record = tenSections();
  quantise(*record, W);
  const DaCascade cascade = daCascade(*record);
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
BENCHMARK(simulateCascade)->Args({16, 24})->Args({16, 63})->Args({32, 63})->Unit(benchmark::kMicrosecond);

// What one simulate() call of the Python module does for a million samples
// (bench/python_simulate.py times the same work from Python): the bit-true
// run, the ideal cascade, the accuracy and the limit-cycle check.
void simulateMillionSamples(benchmark::State& state) {
  constexpr int B = 16;
  auto record = tenSections();
  quantise(*record, 16);
  const DaCascade cascade = daCascade(*record);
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

// The whole search over W for a ten-section design (goal: under 20 ms).
void minimumWordLength(benchmark::State& state) {
  auto record = tenSections();
  for (auto _ : state) {
    benchmark::DoNotOptimize(minWordLength(*record, 95));
  }
  state.counters["W"] = minWordLength(*record, 95);
}
BENCHMARK(minimumWordLength)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace iir::hw
