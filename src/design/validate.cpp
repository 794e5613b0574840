#include "design/validate.hpp"

#include <cmath>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

namespace {

bool allFinite(const Sextet& values) {
  for (Real v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

SpecRefusal validateSpecification(const Specification& spec) {
  if (!(spec.ap > 0.0L)) return SpecRefusal::kPassRippleNotPositive;

  const Edges& edges = spec.edges;
  const bool band = isBand(spec.type);
  for (int i : {kFa1, kFa2, kFp1, kFp2}) {
    if (!band && (i == kFa2 || i == kFp2)) continue;  // carried along, never used
    if (!(edges[i] > 0.0L)) return SpecRefusal::kEdgeNotPositive;
    if (!(edges[i] < 1.0L)) return SpecRefusal::kEdgeAtNyquist;
  }

  // The scales exactly as the design computes them.
  const AnaloguePrototype prototype = designPrototype(spec);
  const DesignScales& scales = prototype.scales;
  // Equal or nearly equal edges (k = 1, or rounding past it), or attenuations
  // so close that D rounds to 1: the real orders divide by zero or leave
  // their logarithms' domains.
  if (!(scales.k > 0.0L && scales.k < 1.0L)) return SpecRefusal::kOutsideArithmetic;
  if (!(scales.D > 1.0L) || !std::isfinite(scales.D)) return SpecRefusal::kOutsideArithmetic;
  if (spec.approximation == Approximation::Elliptic && !(ellipticFirstNome(scales.k) > 0.0L)) {
    return SpecRefusal::kSelectivityTooSmall;
  }
  if (prototype.refusal == Refusal::kTransitionTooNarrow) return SpecRefusal::kTransitionTooNarrow;
  // Whatever else would carry an infinity or NaN into realisation.
  if (prototype.refused()) return SpecRefusal::kNone;
  if (!std::isfinite(scales.B) || !std::isfinite(scales.C)) return SpecRefusal::kOutsideArithmetic;
  const AnalogueFilter filter = transformPrototype(prototype);
  for (int i = 0; i <= filter.lastSection; ++i) {
    if (!allFinite(filter.sections[i]) || !allFinite(filter.response[i])) {
      return SpecRefusal::kOutsideArithmetic;
    }
  }
  return SpecRefusal::kNone;
}

const char* refusalReason(SpecRefusal refusal) {
  switch (refusal) {
    case SpecRefusal::kNone:
      return "";
    case SpecRefusal::kPassRippleNotPositive:
      return "Ap must be above 0 dB";
    case SpecRefusal::kEdgeNotPositive:
      return "a band edge is not above 0";
    case SpecRefusal::kEdgeAtNyquist:
      return "a band edge is not below the Nyquist frequency";
    case SpecRefusal::kSelectivityTooSmall:
      return "the transition band is too wide for the elliptic nome (k below about 1e-10)";
    case SpecRefusal::kOutsideArithmetic:
      return "the band edges or attenuations lie outside the extended arithmetic";
    case SpecRefusal::kTransitionTooNarrow:
      return "the elliptic transition band is narrower than 2^-23 of its edge";
    case SpecRefusal::kMaskMissed:
      return "the poles lie too near z = 1 or z = -1 for the extended arithmetic: "
             "the designed cascade would miss its mask by more than 0.01 dB";
  }
  return "";
}

}  // namespace iir
