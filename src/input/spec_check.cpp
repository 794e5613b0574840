#include "input/spec_check.hpp"

#include "design/validate.hpp"
#include "input/number_syntax.hpp"

namespace iir {
namespace {

// Upper bound of the edges. For Butterworth it is no bound at all in effect
// (the Butterworth design prewarps any edge below 1); the other two need the
// edges clearly below the Nyquist frequency. 1e8 and 150 are single-precision
// constants, 0.99 an extended one.
constexpr float kButterworthEdgeBound = 100000000.0f;
constexpr Real kEdgeBound = 0.99L;
constexpr float kMaxStopAttenuation = 150.0f;

}  // namespace

SpecValues specValues(const SpecSettingsRecord& settings) {
  SpecValues spec;
  spec.approximation = settings.approximation;
  spec.filterType = settings.filterType;
  spec.edges[kFa1] = numberValue(settings.fa1);
  spec.edges[kFa2] = numberValue(settings.fa2);
  spec.edges[kFp1] = numberValue(settings.fp1);
  spec.edges[kFp2] = numberValue(settings.fp2);
  spec.ap = numberValue(settings.ap);
  spec.aa = numberValue(settings.aa);
  return spec;
}

bool valuesAgree(const SpecValues& spec) {
  if (spec.approximation > 2) return false;
  const Real bound =
      spec.approximation == 0 ? static_cast<Real>(kButterworthEdgeBound) : kEdgeBound;
  const Real fa1 = spec.edges[kFa1], fa2 = spec.edges[kFa2];
  const Real fp1 = spec.edges[kFp1], fp2 = spec.edges[kFp2];
  bool edgesOrdered = false;
  switch (spec.filterType) {
    case 0:  // low-pass: pass band below the stop band
      edgesOrdered = fp1 < fa1 && fa1 < bound;
      break;
    case 1:  // high-pass
      edgesOrdered = fa1 < fp1 && fp1 < bound;
      break;
    case 2:  // band-pass: stop, pass, pass, stop
      edgesOrdered = fa1 < fp1 && fp1 < fp2 && fp2 < fa2 && fa2 < bound;
      break;
    case 3:  // band-stop: pass, stop, stop, pass
      edgesOrdered = fp1 < fa1 && fa1 < fa2 && fa2 < fp2 && fp2 < bound;
      break;
    default:
      return false;
  }
  return edgesOrdered && spec.ap < spec.aa && spec.aa < static_cast<Real>(kMaxStopAttenuation);
}

bool specificationDesignable(const SpecValues& spec) {
  if (!valuesAgree(spec)) return false;
  // The dialog's rules leave the edges and Ap without a lower bound; the
  // design's arithmetic needs them positive, among other things.
  return validateSpecification(static_cast<Approximation>(spec.approximation),
                               static_cast<std::uint8_t>(spec.filterType + 1), spec.edges, spec.ap,
                               spec.aa) == SpecRefusal::kNone;
}

}  // namespace iir
