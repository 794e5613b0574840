/*
 * Converts the dialog's stored texts and selectors into a typed specification: specValues turns
 * each text into a number, and specification maps both selectors to enums, giving nothing if
 * either is unknown.
 */
#include "input/spec_check.hpp"

#include "core/number_syntax.hpp"

namespace iir {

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

std::optional<Specification> specification(const SpecValues& values) {
  const std::optional<FilterType> type = filterTypeFromSelector(values.filterType);
  const std::optional<Approximation> approximation =
      approximationFromSelector(values.approximation);
  // Either selector out of range refuses the whole specification; the edges and dB values are not
  // looked at here.
  if (!type || !approximation) return std::nullopt;
  return Specification{*type, *approximation, values.edges, values.ap, values.aa};
}

std::optional<Specification> specification(const SpecSettingsRecord& settings) {
  return specification(specValues(settings));
}

bool valuesAgree(const SpecValues& spec) {
  const std::optional<Specification> typed = specification(spec);
  // The && stops on an empty optional, so the typed checks only ever see known selectors.
  return typed && valuesAgree(*typed);
}

}  // namespace iir
