#include "spec/specification.hpp"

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

bool valuesAgree(const Specification& spec) {
  const Real bound = spec.approximation == Approximation::Butterworth
                         ? static_cast<Real>(kButterworthEdgeBound)
                         : kEdgeBound;
  const Real fa1 = spec.edges[kFa1], fa2 = spec.edges[kFa2];
  const Real fp1 = spec.edges[kFp1], fp2 = spec.edges[kFp2];
  bool edgesOrdered = false;
  switch (spec.type) {
    case FilterType::LowPass:  // pass band below the stop band
      edgesOrdered = fp1 < fa1 && fa1 < bound;
      break;
    case FilterType::HighPass:
      edgesOrdered = fa1 < fp1 && fp1 < bound;
      break;
    case FilterType::BandPass:  // stop, pass, pass, stop
      edgesOrdered = fa1 < fp1 && fp1 < fp2 && fp2 < fa2 && fa2 < bound;
      break;
    case FilterType::BandStop:  // pass, stop, stop, pass
      edgesOrdered = fp1 < fa1 && fa1 < fa2 && fa2 < fp2 && fp2 < bound;
      break;
  }
  return edgesOrdered && spec.ap < spec.aa && spec.aa < static_cast<Real>(kMaxStopAttenuation);
}

bool designable(const Specification& spec) {
  if (!valuesAgree(spec)) return false;
  // The dialog's rules leave the edges and Ap without a lower bound; the
  // design's arithmetic needs them positive, among other things.
  return checkSpecification(spec.approximation, recordType(spec.type), spec.edges, spec.ap,
                            spec.aa) == SpecRefusal::kNone;
}

std::unique_ptr<FilterRecord> design(const Specification& spec) {
  return designFilter(spec.approximation, recordType(spec.type), spec.edges, spec.ap, spec.aa);
}

}  // namespace iir
