// The whole pipeline, specification to ROM map, over arbitrary
// specifications of every type and approximation. A specification is either
// refused before the arithmetic (contradiction), refused for its order, or
// designed completely: every coefficient finite, b0 exactly 1 for every
// second-order section before and after quantisation.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "input/spec_check.hpp"
#include "realise/realise.hpp"

namespace {

using iir::Real;

// Values at and around the boundaries of the domain.
constexpr std::array<Real, 18> kEdgeValues = {
    1e-300L, 1e-12L, 1e-6L, 0.001L, 0.05L, 0.2L, 0.3L, 0.5L, 0.7L,
    0.8L,    0.9L,   0.98L, 0.98999L, 0.989999999L, 0.99L, 0.995L, 1.0L, 1e8L};
constexpr std::array<Real, 10> kDbValues = {1e-6L, 0.001L, 0.01L, 0.1L, 0.5L,
                                            1.0L,  3.0L,   45.0L, 120.0L, 149.99L};

Real pick(FuzzedDataProvider& in, const Real* table, std::size_t n, Real lo, Real hi) {
  if (in.ConsumeBool()) return table[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
  return in.ConsumeFloatingPointInRange<Real>(lo, hi);
}

bool finite(const iir::Sextet& s) {
  return std::all_of(s.begin(), s.end(), [](Real v) { return std::isfinite(v); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  iir::SpecValues spec;
  spec.filterType = in.ConsumeIntegralInRange<std::uint16_t>(0, 3);
  spec.approximation = in.ConsumeIntegralInRange<std::uint16_t>(0, 2);
  std::array<Real, 4> e;
  for (auto& v : e) v = pick(in, kEdgeValues.data(), kEdgeValues.size(), -0.1L, 1.2L);
  if (in.ConsumeBool()) {
    // Order them as the type wants, so most inputs reach the arithmetic.
    std::sort(e.begin(), e.end());
    switch (spec.filterType) {
      case 0: spec.edges = {e[1], e[3], e[0], e[2]}; break;  // Fp < Fa
      case 1: spec.edges = {e[0], e[3], e[1], e[2]}; break;  // Fa < Fp
      case 2: spec.edges = {e[0], e[3], e[1], e[2]}; break;  // Fa1 < Fp1 < Fp2 < Fa2
      default: spec.edges = {e[1], e[2], e[0], e[3]}; break;  // Fp1 < Fa1 < Fa2 < Fp2
    }
  } else {
    spec.edges = {e[0], e[1], e[2], e[3]};
  }
  spec.ap = pick(in, kDbValues.data(), kDbValues.size(), -1.0L, 150.0L);
  spec.aa = pick(in, kDbValues.data(), kDbValues.size(), -1.0L, 160.0L);
  if (spec.aa <= spec.ap && in.ConsumeBool()) std::swap(spec.aa, spec.ap);

  if (!iir::specificationDesignable(spec)) return 0;  // "Противоречие в данных"
  auto rec = iir::designFilter(static_cast<iir::Approximation>(spec.approximation),
                               static_cast<std::uint8_t>(spec.filterType + 1), spec.edges,
                               spec.ap, spec.aa);
  if (!rec) std::abort();
  if (rec->refused()) {  // "Количество звеньев больше 20"
    if (rec->lastSection != iir::kRefusedOrder) std::abort();
    return 0;
  }
  const int S = rec->lastSection;
  if (S < 0 || S >= iir::kSectionSlots) std::abort();
  if (!std::isfinite(rec->achievedAttenuation)) std::abort();
  for (int i = 0; i <= S; ++i) {
    const auto& d = rec->sections[i];
    const auto& q = rec->quantised[i];
    if (!finite(d) || !finite(q)) std::abort();
    const bool secondOrder = d[iir::kDen2] == 1.0L;
    if (i < S && !secondOrder) std::abort();  // only the last may be first-order
    if (secondOrder && q[iir::kDen2] != 1.0L) std::abort();
  }
  // Re-quantising at any word length keeps everything finite and b0 at 1.
  const int W = in.ConsumeIntegralInRange<int>(1, 255);
  iir::quantise(*rec, W);
  for (int i = 0; i <= S; ++i) {
    if (!finite(rec->quantised[i])) std::abort();
    if (rec->sections[i][iir::kDen2] == 1.0L && rec->quantised[i][iir::kDen2] != 1.0L) std::abort();
  }
  return 0;
}
