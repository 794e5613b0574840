#include "plots/cascade_polynomials.hpp"

#include <algorithm>
#include <cmath>

namespace iir::plots {

namespace {

// |C|² below this fraction of (|c0| + |c1| + |c2|)² is a root met on the
// frequency grid: C itself is then lost in the rounding of its terms.
constexpr Real kRootOnGrid = 1e-30L;

}  // namespace

UnitCircleValue onUnitCircle(const Polynomial& c, Real w) {
  UnitCircleValue v;
  v.A = (c[0] + c[2]) * std::cos(w) + c[1];
  v.B = (c[0] - c[2]) * std::sin(w);
  const Real scale = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
  v.vanishes = !(v.A * v.A + v.B * v.B > kRootOnGrid * scale * scale);
  return v;
}

std::vector<SectionPolynomials> cascadePolynomials(const std::array<Sextet, kSectionSlots>& table,
                                                   int last) {
  std::vector<SectionPolynomials> cascade;
  for (int i = 0; i <= last && i < kSectionSlots; ++i) {
    const Sextet& s = table[static_cast<std::size_t>(i)];
    SectionPolynomials p;
    if (s[kDen2] == 1) {
      p.num = {s[kNum2], s[kNum1], s[kNum0]};
      p.den = {1, s[kDen1], s[kDen0]};
    } else {
      // a0 = b0 = 0: both polynomials carry the factor z⁻¹, which cancels.
      p.num = {s[kNum1], s[kNum0], 0};
      p.den = {1, s[kDen0], 0};
      p.firstOrder = true;
    }
    cascade.push_back(p);
  }
  return cascade;
}

std::vector<Root> polynomialRoots(const Polynomial& c) {
  const Real a = c[0], b = c[1], k = c[2];
  if (a == 0) {
    if (b == 0) return {};
    return {{-k / b, 0}};
  }
  const Real d = b * b - 4 * a * k;
  if (d < 0) {
    const Real re = -b / (2 * a);
    const Real im = std::sqrt(-d) / (2 * std::fabs(a));
    return {{re, im}, {re, -im}};
  }
  // The root away from −b/2a first, then the other from the product of the
  // roots k/a, so that neither is the small difference of two large terms.
  const Real q = -(b + std::copysign(std::sqrt(d), b)) / 2;
  if (q == 0) return {{0, 0}, {0, 0}};  // b = 0 and d = 0: k = 0 too
  return {{q / a, 0}, {k / q, 0}};
}

bool passesNothing(const std::vector<SectionPolynomials>& cascade) {
  return std::any_of(cascade.begin(), cascade.end(), [](const SectionPolynomials& s) {
    return s.num[0] == 0 && s.num[1] == 0 && s.num[2] == 0;
  });
}

}  // namespace iir::plots
