#include "specification/specification.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/design_stages.hpp"
#include "design/validate.hpp"
#include "engine/design_filter.hpp"

namespace iir {
namespace {

// Upper bound of the edges. For Butterworth it is no bound at all in effect
// (the Butterworth design prewarps any edge below 1); the other two need the
// edges clearly below the Nyquist frequency. 1e8 and 150 are single-precision
// constants, 0.99 an extended one.
constexpr float kButterworthEdgeBound = 100000000.0f;
constexpr Real kEdgeBound = 0.99L;
constexpr float kMaxStopAttenuation = 150.0f;

constexpr std::array<std::string_view, 4> kTypeNames = {"lowpass", "highpass", "bandpass",
                                                        "bandstop"};
constexpr std::array<std::string_view, 3> kApproximationNames = {"butterworth", "chebyshev",
                                                                 "elliptic"};

}  // namespace

std::optional<FilterType> filterTypeFromSelector(int selector) {
  if (selector < 0 || selector >= static_cast<int>(kFilterTypes.size())) return std::nullopt;
  return kFilterTypes[static_cast<std::size_t>(selector)];
}

std::optional<Approximation> approximationFromSelector(int selector) {
  if (selector < 0 || selector >= static_cast<int>(kApproximations.size())) return std::nullopt;
  return kApproximations[static_cast<std::size_t>(selector)];
}

std::string_view filterTypeName(FilterType type) {
  return kTypeNames[static_cast<std::size_t>(type)];
}

std::string_view approximationName(Approximation approximation) {
  return kApproximationNames[static_cast<std::size_t>(approximation)];
}

std::optional<FilterType> filterTypeNamed(std::string_view name) {
  for (FilterType type : kFilterTypes) {
    if (filterTypeName(type) == name) return type;
  }
  return std::nullopt;
}

std::optional<Approximation> approximationNamed(std::string_view name) {
  for (Approximation approximation : kApproximations) {
    if (approximationName(approximation) == name) return approximation;
  }
  return std::nullopt;
}

std::string specValueName(FilterType type, SpecValue value) {
  const bool band = isBand(type);
  switch (value) {
    case SpecValue::Fa1:
      return band ? "Fa1" : "Fa";
    case SpecValue::Fa2:
      return "Fa2";
    case SpecValue::Fp1:
      return band ? "Fp1" : "Fp";
    case SpecValue::Fp2:
      return "Fp2";
    case SpecValue::Ap:
      return "Ap";
    case SpecValue::Aa:
      return "Aa";
    case SpecValue::None:
      break;
  }
  return "";
}

namespace {

// The edges a type uses, in the order they must rise along the frequency
// axis; the last must also lie below the bound.
std::vector<SpecValue> risingEdges(FilterType type) {
  switch (type) {
    case FilterType::LowPass:  // pass band below the stop band
      return {SpecValue::Fp1, SpecValue::Fa1};
    case FilterType::HighPass:
      return {SpecValue::Fa1, SpecValue::Fp1};
    case FilterType::BandPass:  // stop, pass, pass, stop
      return {SpecValue::Fa1, SpecValue::Fp1, SpecValue::Fp2, SpecValue::Fa2};
    case FilterType::BandStop:  // pass, stop, stop, pass
      return {SpecValue::Fp1, SpecValue::Fa1, SpecValue::Fa2, SpecValue::Fp2};
  }
  return {};
}

Real edgeValue(const Specification& spec, SpecValue value) {
  switch (value) {
    case SpecValue::Fa1:
      return spec.edges[kFa1];
    case SpecValue::Fa2:
      return spec.edges[kFa2];
    case SpecValue::Fp1:
      return spec.edges[kFp1];
    case SpecValue::Fp2:
      return spec.edges[kFp2];
    default:
      return 0;
  }
}

const char* typePhrase(FilterType type) {
  switch (type) {
    case FilterType::LowPass:
      return "a low-pass";
    case FilterType::HighPass:
      return "a high-pass";
    case FilterType::BandPass:
      return "a band-pass";
    case FilterType::BandStop:
      return "a band-stop";
  }
  return "";
}

std::optional<BrokenRule> brokenAgreement(const Specification& spec) {
  const bool butterworth = spec.approximation == Approximation::Butterworth;
  const Real bound = butterworth ? static_cast<Real>(kButterworthEdgeBound) : kEdgeBound;
  const std::vector<SpecValue> edges = risingEdges(spec.type);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Real edge = edgeValue(spec, edges[i]);
    const std::string name = specValueName(spec.type, edges[i]);
    if (i + 1 < edges.size()) {
      if (!(edge < edgeValue(spec, edges[i + 1]))) {
        return BrokenRule{name + " must lie below " + specValueName(spec.type, edges[i + 1]) + " for " +
                              typePhrase(spec.type),
                          edges[i]};
      }
    } else if (!(edge < bound)) {
      return BrokenRule{name + " must lie below " + (butterworth ? "1E8" : "0.99"), edges[i]};
    }
  }
  if (!(spec.ap < spec.aa)) return BrokenRule{"Ap must be below Aa", SpecValue::Ap};
  if (!(spec.aa < static_cast<Real>(kMaxStopAttenuation))) {
    return BrokenRule{"Aa must be below 150 dB", SpecValue::Aa};
  }
  return std::nullopt;
}

// The first edge the type uses that fails test, to blame for a domain rule.
template <typename Test>
SpecValue firstEdge(const Specification& spec, Test test) {
  for (SpecValue edge : risingEdges(spec.type)) {
    if (test(edgeValue(spec, edge))) return edge;
  }
  return SpecValue::None;
}

// The engine's reasons, one for each of its refusals.
BrokenRule domainRule(const Specification& spec, SpecRefusal refusal) {
  switch (refusal) {
    case SpecRefusal::kNone:
      break;
    case SpecRefusal::kPassRippleNotPositive:
      return {refusalReason(refusal), SpecValue::Ap};
    case SpecRefusal::kEdgeNotPositive:
      return {"every edge must lie above 0", firstEdge(spec, [](Real f) { return !(f > 0); })};
    case SpecRefusal::kEdgeAtNyquist:
      return {"every edge must lie below 1, the Nyquist frequency",
              firstEdge(spec, [](Real f) { return !(f < 1); })};
    case SpecRefusal::kSelectivityTooSmall:
    case SpecRefusal::kOutsideArithmetic:
    case SpecRefusal::kTransitionTooNarrow:
    case SpecRefusal::kMaskMissed:
      return {refusalReason(refusal)};
  }
  return {"the design's arithmetic cannot take these values"};
}

}  // namespace

bool valuesAgree(const Specification& spec) { return !brokenAgreement(spec); }

CheckedDesign designChecked(const Specification& spec) {
  if (std::optional<BrokenRule> broken = brokenAgreement(spec)) return {std::move(broken), {}};
  // The dialog's rules leave the edges and Ap without a lower bound; the
  // design's arithmetic needs them positive, among other things. The last
  // rule is the design's own: its cascade must meet the mask.
  CheckedFilter checked = checkedFilter(spec);
  if (checked.refusal != SpecRefusal::kNone) return {domainRule(spec, checked.refusal), {}};
  return {std::nullopt, std::move(checked.record)};
}

std::optional<BrokenRule> brokenRule(const Specification& spec) {
  return designChecked(spec).broken;
}

bool designable(const Specification& spec) { return !brokenRule(spec); }

FilterRecord design(const Specification& spec) { return designFilter(spec); }

OrderNeed orderNeed(const Specification& spec) {
  const DesignScales scales = designPrototype(spec).scales;
  Real n = 0;
  switch (spec.approximation) {
    case Approximation::Butterworth:
      n = butterworthRealOrder(scales.k, scales.D);
      break;
    case Approximation::Chebyshev:
      n = chebyshevRealOrder(scales.k, scales.D);
      break;
    case Approximation::Elliptic:
      n = ellipticRealOrder(scales.k, scales.D);
      break;
  }
  // The order exceeds the real order; a band type turns each of the
  // prototype's poles into a section, the others pair them.
  const bool band = isBand(spec.type);
  const int maxOrder = static_cast<int>(kMaxRealOrder) + 1;
  OrderNeed need;
  need.limit = band ? std::min(maxOrder, kSectionSlots) : maxOrder / 2;
  if (std::isfinite(n) && n < 1000) {
    const int N = static_cast<int>(std::trunc(n)) + 1;
    need.sections = band ? N : (N + 1) / 2;
  }
  return need;
}

std::string orderReason(const Specification& spec) {
  const OrderNeed need = orderNeed(spec);
  const std::string limit = std::to_string(need.limit) + " is the limit";
  if (need.sections == 0) return "the order needs more sections than can be counted, " + limit;
  if (need.sections <= need.limit) return "the order needs more sections than the record holds";
  return "the order needs " + std::to_string(need.sections) + " sections, " + limit;
}

}  // namespace iir
