// The whole pipeline, specification to ROM map, over arbitrary
// specifications of every type and approximation. A specification is either
// refused before the arithmetic (contradiction, or outside the domain),
// refused for its order, or designed completely: every coefficient finite,
// b0 exactly 1 for every second-order section before and after quantisation,
// and the cascade within its mask — pass band within [0, Ap], stop band at
// least Aa, the achieved attenuation the loss at the stop-band edges, to
// 0.01 dB. The mask is measured here on its own, in binary128 arithmetic,
// where b0 + b1 + b2 of a pole pair next to z = 1 keeps its digits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "design/filter_record.hpp"
#include "engine/design_expect.hpp"
#include "realise/realise.hpp"
#include "specification/specification.hpp"
#include "support/binary128_loss.hpp"

namespace {

using iir::Real;
using iir::testing::Quad;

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

// Loss of the digital cascade at f (fraction of the Nyquist frequency), dB,
// capped at 400 dB as the achieved attenuation is.
Real lossDb(const iir::FilterRecord& r, Real f) {
  const Quad gain = iir::testing::squaredGain(r, f);
  const Real g = std::clamp(static_cast<Real>(gain), 1e-40L, 1e40L);
  return -10 * std::log10(g);
}

// Samples every band uniformly and geometrically towards each edge; a
// sampled loss outside the mask (beyond the engine's 0.01 dB and the
// rounding of this measurement) is a design that should have been refused.
bool meetsMask(const iir::FilterRecord& r) {
  const iir::Edges& e = r.spec.edges;
  const iir::FilterType type = r.spec.type;
  constexpr Real kTolerance = 0.01L + 1e-6L;
  bool ok = true;
  auto sample = [&](Real f) {
    if (!(f > 0 && f < 1)) return;
    const Real loss = lossDb(r, f);
    const bool inPass = iir::test::inPassBand(type, e, f);
    if (inPass && !(loss >= -kTolerance && loss <= r.spec.ap + kTolerance)) ok = false;
    if (iir::test::inStopBand(type, e, f) && !(loss >= r.spec.aa - kTolerance)) ok = false;
  };
  const bool band = iir::isBand(type);
  for (int i = 0; i < 4; ++i) {
    if (!band && (i == iir::kFa2 || i == iir::kFp2)) continue;
    for (int t = 0; t <= 120; ++t) {
      const Real offset = std::pow(10.0L, -static_cast<Real>(t) / 10);  // 1 down to 1e-12
      sample(e[i] * (1 - offset));
      sample(e[i] * (1 + offset));
    }
  }
  for (int j = 1; j < 256; ++j) sample(static_cast<Real>(j) / 256);
  Real edgeLoss = lossDb(r, e[iir::kFa1]);
  if (band) edgeLoss = std::min(edgeLoss, lossDb(r, e[iir::kFa2]));
  return ok && std::fabs(edgeLoss - r.achievedAttenuation) <= kTolerance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  iir::Specification spec;
  const std::size_t type = in.ConsumeIntegralInRange<std::size_t>(0, 3);
  spec.type = iir::kFilterTypes[type];
  spec.approximation = iir::kApproximations[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
  std::array<Real, 4> e;
  for (auto& v : e) v = pick(in, kEdgeValues.data(), kEdgeValues.size(), -0.1L, 1.2L);
  if (in.ConsumeBool()) {
    // Order them as the type wants, so most inputs reach the arithmetic.
    std::sort(e.begin(), e.end());
    switch (type) {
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

  if (!iir::designable(spec)) return 0;  // "Противоречие в данных"
  iir::FilterRecord rec = iir::design(spec);
  if (rec.refused()) {  // "Количество звеньев больше 20"
    if (rec.lastSection != iir::kRefusedOrder) std::abort();
    return 0;
  }
  const int S = rec.lastSection;
  if (S < 0 || S >= iir::kSectionSlots) std::abort();
  if (!std::isfinite(rec.achievedAttenuation)) std::abort();
  for (int i = 0; i <= S; ++i) {
    const auto& d = rec.sections[i];
    const auto& q = rec.quantised[i];
    if (!finite(d) || !finite(q)) std::abort();
    const bool secondOrder = d[iir::kDen2] == 1.0L;
    if (i < S && !secondOrder) std::abort();  // only the last may be first-order
    if (secondOrder && q[iir::kDen2] != 1.0L) std::abort();
  }
  if (!meetsMask(rec)) std::abort();
  // Re-quantising at any word length keeps everything finite and b0 at 1.
  const int W = in.ConsumeIntegralInRange<int>(1, 255);
  rec = iir::quantised(rec, W);
  for (int i = 0; i <= S; ++i) {
    if (!finite(rec.quantised[i])) std::abort();
    if (rec.sections[i][iir::kDen2] == 1.0L && rec.quantised[i][iir::kDen2] != 1.0L) std::abort();
  }
  return 0;
}
