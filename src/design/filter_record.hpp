// The values of one design, stage by stage, from the specification to the
// ROM words of its Peled–Liu realisation:
//
//   Specification → AnaloguePrototype → AnalogueFilter → DigitalCascade
//                                                       → QuantisedCascade
//
// Each is a plain aggregate that one stage function makes from the one
// before (design/design_stages.hpp, realise/realise.hpp); FilterRecord, the
// complete design that reports, plots and the hardware read, is the digital
// cascade together with its quantisation.
//
// All real arithmetic is x87 extended precision (64-bit significand); the
// tables are fixed-size, 31 section slots, as the design needs them.
#pragma once

#include <array>
#include <cstdint>

#include "core/real.hpp"

namespace iir {

inline constexpr int kSectionSlots = 31;
// The longest coefficient word, sign included: the ROM words and every
// hardware output hold at most this many bits.
inline constexpr int kMaxWordLength = 63;
inline constexpr int kRomWords = 32;
// Last-section index that marks a design refused for its order.
inline constexpr int kRefusedOrder = 20;

enum class FilterType : std::uint8_t { LowPass, HighPass, BandPass, BandStop };

// Band-pass and band-stop: the types whose transformation doubles the
// sections and whose specification has four edges (the others use Fa1 and Fp1).
inline constexpr bool isBand(FilterType type) {
  return type == FilterType::BandPass || type == FilterType::BandStop;
}

// Low-pass and band-pass: the transformations that keep the prototype's
// frequency axis (high-pass and band-stop turn it over, Ω → 1/Ω), so that
// moving the prototype's pass-band edge divides the scale B instead of
// multiplying it.
inline constexpr bool keepsPrototypeAxis(FilterType type) {
  return type == FilterType::LowPass || type == FilterType::BandPass;
}

enum class Approximation : std::uint16_t { Butterworth = 0, Chebyshev = 1, Elliptic = 2 };

// Edge order everywhere: Fa1, Fa2, Fp1, Fp2 (lower stop, upper stop, lower
// pass, upper pass); low-pass and high-pass use the first and third only.
enum EdgeIndex : int { kFa1 = 0, kFa2 = 1, kFp1 = 2, kFp2 = 3 };
using Edges = std::array<Real, 4>;

// One section's six coefficients: numerator slots 0..2, denominator 3..5.
// Analogue form: num0 + num1·s + num2·s² over den0 + den1·s + den2·s².
// Digital form: a0 = num2, a1 = num1, a2 = num0, b0 = den2, b1 = den1, b2 = den0.
using Sextet = std::array<Real, 6>;
enum SextetIndex : int { kNum0 = 0, kNum1 = 1, kNum2 = 2, kDen0 = 3, kDen1 = 4, kDen2 = 5 };
using SectionTable = std::array<Sextet, kSectionSlots>;
using RomTable = std::array<std::array<std::int64_t, kRomWords>, kSectionSlots>;

// What is asked for: filter type, approximation, band edges, Ap and Aa.
struct Specification {
  FilterType type = FilterType::BandPass;
  Approximation approximation = Approximation::Elliptic;
  Edges edges{};  // Fa1, Fa2, Fp1, Fp2 as fractions of the Nyquist frequency
  Real ap = 0;    // dB, largest pass-band attenuation
  Real aa = 0;    // dB, smallest stop-band attenuation requested

  friend bool operator==(const Specification&, const Specification&) = default;
};

// The scales of the band-edge normalisation: selectivity k, frequency scale B
// (as normalised and as the prototype rescaled it), centre term C (band types
// only, else 0) and discrimination ratio D.
struct DesignScales {
  Real k = 0;
  Real normalisedB = 0;
  Real B = 0;
  Real C = 0;
  Real D = 0;

  friend bool operator==(const DesignScales&, const DesignScales&) = default;
};

// Why a design was refused; kNone for a design.
enum class Refusal : std::uint8_t {
  kNone,
  kOrder,                // real order above 39, or more sections than the slots
  kTransitionTooNarrow,  // elliptic: 1 − k below kEllipticGapLimit
  kMaskMissed,           // the designed cascade misses its mask (engine/mask_check.hpp)
};

// The analogue low-pass prototype of the chosen approximation, in the
// variable p, with the band-edge normalisation that places it. A refused
// prototype (its order, or an elliptic transition too narrow for the
// arithmetic) has S = kRefusedOrder and no section.
struct AnaloguePrototype {
  Specification spec;
  Edges angles{};     // ωa1, ωa2, ωp1, ωp2 = π·F
  Edges prewarped{};  // Ωa1, Ωa2, Ωp1, Ωp2 = 2·tan(ω/2)
  DesignScales scales;
  Refusal refusal = Refusal::kNone;
  std::int8_t order = 0;        // N
  std::int8_t lastPair = 0;     // L, the last section from a complex pole pair
  std::int8_t lastSection = 0;  // S
  SectionTable sections{};      // p0 + p1·p + p2·p² over the same, slots as Sextet
  // Zeros on the imaginary axis (elliptic): the transformation carries the
  // numerators through instead of placing the zeros at infinity.
  bool finiteZeros = false;
  // The elliptic prototype took the accurate nome or the exact pole argument
  // Λ; its poles may then be damped so lightly that the band types split
  // their quartics unrounded (transform.cpp).
  bool exactPoles = false;

  bool refused() const { return refusal != Refusal::kNone; }

  friend bool operator==(const AnaloguePrototype&, const AnaloguePrototype&) = default;
};

// The prototype transformed to the requested filter type: s-domain sections
// and their squared magnitudes.
struct AnalogueFilter {
  AnaloguePrototype prototype;
  std::int8_t lastPair = 0;     // L after the transformation
  std::int8_t lastSection = 0;  // S after the transformation
  SectionTable sections{};      // num0 + num1·s + num2·s² over den0 + den1·s + den2·s²
  // |N(jΩ)|², |D(jΩ)|² of the sections as polynomials in w = Ω²: numerator
  // in slots 0..2, denominator in 3..5.
  SectionTable response{};

  friend bool operator==(const AnalogueFilter&, const AnalogueFilter&) = default;
};

// The realised cascade: the analogue filter gain-scaled (every partial
// cascade peaks at 1), through the bilinear transformation, each section
// normalised to b0 = 1 (b1 = 1 for a first-order section).
struct DigitalCascade {
  Specification spec;
  Refusal refusal = Refusal::kNone;
  std::int8_t order = 0;        // N, the prototype order
  std::int8_t lastSection = 0;  // S; kRefusedOrder for a refused design
  Edges angles{};               // ωa1, ωa2, ωp1, ωp2
  Edges prewarped{};            // Ωa1, Ωa2, Ωp1, Ωp2
  // The gain-scaled analogue response table, as AnalogueFilter::response.
  SectionTable analogue{};
  SectionTable sections{};       // the digital sections
  Real achievedAttenuation = 0;  // dB, the loss at the stop-band edges

  // A refused design holds no section (S = kRefusedOrder: a real order
  // above 39, a band design whose sections would not fit the 31 slots, an
  // elliptic transition too narrow, or a cascade that misses its mask); a
  // band design of 21 sections also has S = 20.
  bool refused() const { return refusal != Refusal::kNone; }

  friend bool operator==(const DigitalCascade&, const DigitalCascade&) = default;
};

// The digital sections quantised at a word length, and the ROM map.
struct QuantisedCascade {
  std::uint8_t wordLength = kMaxWordLength;  // W, 1..kMaxWordLength
  std::int8_t romExponent = 0;               // Er, the integer bits of the ROM words
  SectionTable quantised{};                  // slots as DigitalCascade::sections
  RomTable rom{};

  // ROM integer bits after quantisation.
  int romIntegerBits() const { return romExponent; }

  friend bool operator==(const QuantisedCascade&, const QuantisedCascade&) = default;
};

// The complete design. Its two parts share no name, so a reader reads
// record.sections and record.quantised alike, and the record is the digital
// cascade wherever a stage wants one (quantise, the mask check).
struct FilterRecord : DigitalCascade, QuantisedCascade {
  friend bool operator==(const FilterRecord&, const FilterRecord&) = default;
};

}  // namespace iir
