// Comparison with a reference value printed to a given number of digits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"

namespace iir::test {

// Half a unit in the last printed digit of `digits` ("0.649839",
// "1.357566e6"): the value agrees with the reference to every digit it gives.
inline ::testing::AssertionResult agreesWithDigits(const char* actualText, const char* digitsText,
                                                   Real actual, const std::string& digits) {
  const Real expected = std::strtold(digits.c_str(), nullptr);
  const auto point = digits.find('.');
  const auto exponentAt = digits.find_first_of("eE");
  const auto mantissaEnd = exponentAt == std::string::npos ? digits.size() : exponentAt;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissaEnd - point - 1);
  const int exponent =
      exponentAt == std::string::npos ? 0 : std::atoi(digits.c_str() + exponentAt + 1);
  const Real tolerance = 0.5L * std::pow(10.0L, static_cast<Real>(exponent - decimals));
  if (std::isfinite(actual) && std::fabs(actual - expected) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.18Lg", actual);
  return ::testing::AssertionFailure() << actualText << " = " << shown << ", expected "
                                       << digitsText << " = " << digits << " to every digit";
}

// Whether f (a fraction of Nyquist) lies in the pass band or in the stop
// band of a filter of this type; edges on the band's side count as inside.
inline bool inPassBand(FilterType type, const Edges& edges, Real f) {
  switch (type) {
    case FilterType::LowPass:
      return f <= edges[kFp1];
    case FilterType::HighPass:
      return f >= edges[kFp1];
    case FilterType::BandPass:
      return f >= edges[kFp1] && f <= edges[kFp2];
    default:
      return f <= edges[kFp1] || f >= edges[kFp2];
  }
}

inline bool inStopBand(FilterType type, const Edges& edges, Real f) {
  switch (type) {
    case FilterType::LowPass:
      return f >= edges[kFa1];
    case FilterType::HighPass:
      return f <= edges[kFa1];
    case FilterType::BandPass:
      return f <= edges[kFa1] || f >= edges[kFa2];
    default:
      return f >= edges[kFa1] && f <= edges[kFa2];
  }
}

// The complete elliptic integral K(k) = π/(2·M(1, k′)) by the arithmetic-
// geometric mean, with k′ given directly so that k near 1 keeps its digits.
inline Real completeEllipticK(Real kComplement) {
  Real a = 1, b = kComplement;
  for (int i = 0; i < 40 && a - b > 1e-18L * a; ++i) {
    const Real mean = (a + b) / 2;
    b = std::sqrt(a * b);
    a = mean;
  }
  return std::numbers::pi_v<Real> / (a + b);
}

}  // namespace iir::test

#define EXPECT_DIGITS(actual, digits) \
  EXPECT_PRED_FORMAT2(::iir::test::agreesWithDigits, actual, std::string(digits))
