// Band-edge normalisation.
//
// The prototype variable p is reached from s by
//   low-pass p = s/B,  high-pass p = B/s,
//   band-pass p = (s² + C)/(B·s),  band-stop p = B·s/(s² + C),
// with B the pass-band edge Ωp (or the pass-band width Ωp2 − Ωp1) and
// C = Ωp1·Ωp2, so that the pass-band edges land on |p| = 1.
#include <array>
#include <cmath>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

namespace {

// tan(ω/2) as the quotient of sine and cosine.
Real halfAngleTangent(Real omega) {
  const Real half = omega / 2.0L;
  return std::sin(half) / std::cos(half);
}

}  // namespace

AnaloguePrototype normaliseBandEdges(const Specification& spec) {
  AnaloguePrototype p;
  p.spec = spec;
  for (int i = 0; i < 4; ++i) p.angles[i] = spec.edges[i] * kPi;
  for (int i = 0; i < 4; ++i) p.prewarped[i] = halfAngleTangent(p.angles[i]) * 2.0L;

  Real k = 0.0L, B = 0.0L, C = 0.0L;
  if (!isBand(spec.type)) {
    const Real r = p.prewarped[kFp1] / p.prewarped[kFa1];
    B = p.prewarped[kFp1];
    k = spec.type == FilterType::LowPass ? r : 1.0L / r;
  } else {
    const Real ta1 = halfAngleTangent(p.angles[kFa1]);
    const Real ta2 = halfAngleTangent(p.angles[kFa2]);
    const Real tp1 = halfAngleTangent(p.angles[kFp1]);
    const Real tp2 = halfAngleTangent(p.angles[kFp2]);
    const Real A = tp2 - tp1;
    const Real G = tp1 * tp2;  // squared pass-band centre, half-tangent units
    const Real H = ta1 * ta2;  // the same for the stop-band edges
    // Selectivity each stop-band edge would give on its own: the prototype
    // image of a stop-band edge t is (t² − G)/(A·t), and k is its reciprocal.
    const Real E = (ta1 * A) / (G - ta1 * ta1);
    const Real F = (ta2 * A) / (ta2 * ta2 - G);
    B = A * 2.0L;
    C = G * 4.0L;
    // The edge nearer the pass band in the prototype decides the order.
    if (spec.type == FilterType::BandPass) {
      k = G > H ? F : E;
    } else {
      k = G > H ? 1.0L / E : 1.0L / F;
    }
  }

  const Real D = (Power(10.0L, 0.1L * spec.aa) - 1.0L) / (Power(10.0L, 0.1L * spec.ap) - 1.0L);
  p.scales = {k, B, B, C, D};
  return p;
}

}  // namespace iir
