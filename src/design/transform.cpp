// Frequency transformation of the analogue low-pass prototype.
//
// A prototype polynomial p0 + p1·p + p2·p² becomes, with p = (s² + C)/(B·s)
// and after multiplying by B²s² (band-pass), the quartic
//   s⁴ + p1·B·s³ + (p0·B² + 2C)·s² + p1·B·C·s + C²      (p2 = 1),
// and with p = B·s/(s² + C) and dividing by p0 (band-stop)
//   s⁴ + (p1·B/p0)·s³ + ((2·p0·C + B²)/p0)·s² + (p1·B·C/p0)·s + C².
// Each quartic is split into two real quadratics: slot i keeps the factor
// holding the root Newton's iteration reaches, slot i + L + 1 the cofactor.
#include <cassert>
#include <cmath>
#include <span>

#include "design/design_stages.hpp"
#include "design/numeric.hpp"

namespace iir {

namespace {

// Coefficient offsets of the numerator (num0) and the denominator (den0).
constexpr int kNumerator = kNum0;
constexpr int kDenominator = kDen0;

Quartic bandQuartic(FilterType type, Real p0, Real p1, Real B, Real B2, Real C) {
  if (type == FilterType::BandPass) {
    return {C * C, (p1 * B) * C, p0 * B2 + C * 2.0L, p1 * B};
  }
  return {C * C, ((p1 * B) * C) / p0, ((p0 * 2.0L) * C + B2) / p0, (p1 * B) / p0};
}

// Splits the transformed polynomial of pair section i (at `offset`) into
// slot i and slot i + L + 1; `polish` refines the root on the unrounded
// quartic (transformWithZeros says when).
void splitPair(AnalogueFilter& filter, int i, int offset, Real B, Real B2, Real C, bool polish) {
  const int L = filter.lastPair;
  Sextet& first = filter.sections[i];
  Quartic c = bandQuartic(filter.prototype.spec.type, first[offset], first[offset + 1], B, B2, C);
  SplitQuartic(c, polish);
  first[offset + 2] = 1.0L;
  first[offset + 1] = c[1];
  first[offset] = c[0];
  Sextet& second = filter.sections[i + L + 1];
  second[offset + 2] = 1.0L;
  second[offset + 1] = c[3];
  second[offset] = c[2];
}

// After a band transformation each pair section has become two sections and
// the odd section (if any) has moved to the end.
void countBandSections(AnalogueFilter& filter) {
  const int L = filter.lastPair;
  filter.lastSection = static_cast<std::int8_t>(filter.lastSection + L + 1);
  filter.lastPair = static_cast<std::int8_t>(2 * L + 1);
  assert(filter.lastSection < kSectionSlots);
}

}  // namespace

void fillResponseTable(AnalogueFilter& filter) {
  for (int i = 0; i <= filter.lastSection; ++i) {
    const Sextet& section = filter.sections[i];
    Sextet& squared = filter.response[i];
    for (int offset : {kNumerator, kDenominator}) {
      const Real p0 = section[offset];
      const Real p1 = section[offset + 1];
      const Real p2 = section[offset + 2];
      squared[offset] = p0 * p0;
      squared[offset + 1] = p1 * p1 - (p0 * 2.0L) * p2;
      squared[offset + 2] = p2 * p2;
    }
  }
}

namespace {

// The transformation of every section for both kinds of prototype. An
// all-pole prototype carries only its denominators through; its numerators
// are the transformed zeros at infinity, set at the end (s², s or s² + C).
// A prototype with zeros carries the numerators through in the same way,
// each section's numerator before its denominator.
// The prototype's sections are carried over into the filter's own table and
// transformed there, section by section.
AnalogueFilter transformSections(const AnaloguePrototype& prototype, bool withZeros,
                                 bool unroundedSplit) {
  AnalogueFilter filter;
  filter.prototype = prototype;
  filter.lastPair = prototype.lastPair;
  filter.lastSection = prototype.lastSection;
  filter.sections = prototype.sections;
  const FilterType type = prototype.spec.type;
  const Real B = prototype.scales.B;
  const Real C = prototype.scales.C;
  const Real B2 = B * B;
  const int S = filter.lastSection;
  const int L = filter.lastPair;
  const bool odd = S == L + 1;
  auto& sec = filter.sections;
  static constexpr int kPolynomials[] = {kNumerator, kDenominator};
  const std::span<const int> carried =
      withZeros ? std::span<const int>(kPolynomials) : std::span<const int>(kPolynomials).last(1);

  switch (type) {
    case FilterType::LowPass:
      for (int i = 0; i <= S; ++i) {
        for (int offset : carried) {
          sec[i][offset + 1] = sec[i][offset + 1] * B;
          sec[i][offset] = sec[i][offset] * B2;
        }
      }
      break;
    case FilterType::HighPass:
      // With p = B/s the real pole σ + p becomes (σs + B)/s: the numerator
      // gains the factor s (an all-pole one is s itself).
      if (odd) {
        sec[S][kNum1] = withZeros ? sec[S][kNum0] : 1.0L;
        sec[S][kNum0] = 0.0L;
        sec[S][kDen1] = sec[S][kDen0];
        sec[S][kDen0] = B;
      }
      for (int i = 0; i <= L; ++i) {
        for (int offset : carried) {
          const Real t = sec[i][offset];
          sec[i][offset + 1] = (sec[i][offset + 1] * B) / t;
          sec[i][offset] = (sec[i][offset + 2] * B2) / t;
          sec[i][offset + 2] = 1.0L;
        }
      }
      break;
    case FilterType::BandPass:
      // The real pole σ becomes s² + σB·s + C over the numerator s.
      if (odd) {
        const Real num0 = sec[S][kNum0];
        const Real den0 = sec[S][kDen0];
        Sextet& moved = sec[2 * S];
        if (withZeros) {
          moved[kNum0] = 0.0L;
          moved[kNum1] = B * num0;
          moved[kNum2] = 0.0L;
        } else {
          moved[kNum1] = 1.0L;
          moved[kNum0] = 0.0L;
        }
        moved[kDen2] = 1.0L;
        moved[kDen1] = B * den0;
        moved[kDen0] = C;
      }
      break;
    default:
      // Band-stop: the real pole σ becomes σs² + B·s + σC.
      if (odd) {
        const Real num0 = sec[S][kNum0];
        const Real den0 = sec[S][kDen0];
        Sextet& moved = sec[2 * S];
        if (withZeros) {
          moved[kNum2] = num0;
          moved[kNum1] = 0.0L;
          moved[kNum0] = num0 * C;
        }
        moved[kDen2] = den0;
        moved[kDen1] = B;
        moved[kDen0] = C * den0;
      }
      break;
  }

  if (isBand(type)) {
    // The numerators s² + 1/Ω_i² give even quartics: their factors are the
    // zero pairs s² + r1² and s² + r2² with r1·r2 = C.
    for (int i = 0; i <= L; ++i) {
      for (int offset : carried) splitPair(filter, i, offset, B, B2, C, unroundedSplit);
    }
    countBandSections(filter);
  }

  if (!withZeros) {
    switch (type) {
      case FilterType::HighPass:
        for (int i = 0; i <= filter.lastPair; ++i) {
          sec[i][kNum0] = 0.0L;
          sec[i][kNum2] = 1.0L;
        }
        break;
      case FilterType::BandPass:
        for (int i = 0; i <= filter.lastPair; ++i) {
          sec[i][kNum0] = 0.0L;
          sec[i][kNum1] = 1.0L;
        }
        break;
      case FilterType::BandStop:
        for (int i = 0; i <= filter.lastSection; ++i) {
          sec[i][kNum2] = 1.0L;
          sec[i][kNum0] = C;
        }
        break;
      default:
        break;
    }
  }
  fillResponseTable(filter);
  return filter;
}

}  // namespace

AnalogueFilter transformAllPole(const AnaloguePrototype& prototype) {
  return transformSections(prototype, false, false);
}

// Why the narrow elliptic designs split their quartics unrounded. The
// band-pass quartic is (s² − pB·s + C)(s² − p̄B·s + C) for the prototype pole
// p = −σ + jω (band-stop: B/p in place of pB). For B ≪ √C its roots next to
// j√C are s± = −σB/2 + j(√C ± ωB/2): resonances of half-width |x| = σB/2,
// small twice over when the band is narrow and the transition too (σ is
// at most about (1 − k)/4 next to the band edge). Newton's iteration on coefficients
// rounded to 40 bits finds a root of P + δP; the rounding of the even
// coefficient c2 ≈ 2C gives |δP(s)| ≈ 2^−41·2C·|s|², and with
// |P′(s+)| = |s+ − s−|·|s+ − s̄+|·|s+ − s̄−| ≈ 4C·ωB the root moves along the
// axis by δy ≈ 2^−41·C/(2ωB): relative to the half-width,
//   δy/|x| ≈ 2^−41·C/(σω·B²).
// The loss near a resonance is a function of (Ω − y)/x, so each such section
// moves the pass-band ripple by up to about 20·log10(1 + δy/|x|) dB: with
// σ ≈ 1e-5 and B²/C ≈ 1.3e-5, δy/|x| ≈ 3e-3 and the cascade ends some
// hundredths of a dB above Ap. On the quartic's own 64-bit coefficients the
// displacement is 2^23 times smaller. Designs whose four-term nome series
// is exact (k < 0.662, their poles far better damped) keep the rounded
// split, and with it their sections bit for bit.
AnalogueFilter transformWithZeros(const AnaloguePrototype& prototype, bool unroundedSplit) {
  return transformSections(prototype, true, unroundedSplit);
}

}  // namespace iir
