// The filter record: one complete design, from the specification to the ROM
// words of its Peled–Liu realisation.
//
// All real arithmetic is x87 extended precision (64-bit significand); the
// tables are fixed-size, 31 section slots, as the design needs them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/real.hpp"

namespace iir {

inline constexpr int kSectionSlots = 31;
// The longest coefficient word, sign included: the ROM words and every
// hardware output hold at most this many bits.
inline constexpr int kMaxWordLength = 63;
inline constexpr int kRomWords = 32;
// Last-section index that marks a design refused for its order.
inline constexpr int kRefusedOrder = 20;

// Filter type as the record stores it (the dialog's selector plus one).
enum : std::uint8_t { kLowPass = 1, kHighPass = 2, kBandPass = 3, kBandStop = 4 };

// Band-pass and band-stop: the types whose transformation doubles the
// sections and whose specification has four edges (the others use Fa1 and Fp1).
inline constexpr bool isBand(std::uint8_t filterType) {
  return filterType == kBandPass || filterType == kBandStop;
}

// Low-pass and band-pass: the transformations that keep the prototype's
// frequency axis (high-pass and band-stop turn it over, Ω → 1/Ω), so that
// moving the prototype's pass-band edge divides the scale B instead of
// multiplying it.
inline constexpr bool keepsPrototypeAxis(std::uint8_t filterType) {
  return filterType == kLowPass || filterType == kBandPass;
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

// Where a design run stops: after the analogue low-pass prototype, after the
// frequency transformation (the design engine's result), or complete.
enum class DesignStage : std::uint8_t { kPrototype, kTransform, kComplete };

// The scales of the band-edge normalisation: selectivity k, frequency scale B
// (as normalised and as the prototype rescaled it), centre term C (band types
// only, else 0) and discrimination ratio D.
struct DesignScales {
  Real k = 0;
  Real normalisedB = 0;
  Real B = 0;
  Real C = 0;
  Real D = 0;
};

// Why a design was refused; kNone for a design.
enum class Refusal : std::uint8_t {
  kNone,
  kOrder,                // real order above 39, or more sections than the slots
  kTransitionTooNarrow,  // elliptic: 1 − k below kEllipticGapLimit
  kMaskMissed,           // the designed cascade misses its mask (engine/mask_check.hpp)
};

class FilterRecord {
 public:
  virtual ~FilterRecord() = default;
  FilterRecord(const FilterRecord&) = delete;
  FilterRecord& operator=(const FilterRecord&) = delete;

  // Fields, in the order the design describes them; each holds one thing.
  std::uint8_t filterType = kLowPass;  // 1..4
  std::int8_t order = 0;               // N, the prototype order
  std::int8_t lastPair = 0;            // L, the last section from a complex pole pair
  std::int8_t lastSection = 0;         // S; kRefusedOrder after a refused DesignPrototype
  std::uint8_t wordLength = kMaxWordLength;  // 1..kMaxWordLength
  std::int8_t romExponent = 0;         // Er, the integer bits of the ROM words
  Real achievedAttenuation = 0;        // dB
  Real ap = 0;                         // dB
  std::array<Sextet, kSectionSlots> sections{};
  // |N(jΩ)|², |D(jΩ)|² of the analogue sections as polynomials in w = Ω²,
  // gain-scaled: numerator in slots 0..2, denominator in 3..5.
  std::array<Sextet, kSectionSlots> analogue{};
  // The digital sections quantised at the word length, slots as `sections`.
  std::array<Sextet, kSectionSlots> quantised{};
  std::array<std::array<std::int64_t, kRomWords>, kSectionSlots> rom{};
  Edges prewarped{};  // Ωa1, Ωa2, Ωp1, Ωp2
  Edges angles{};     // ωa1, ωa2, ωp1, ωp2

  Approximation approximation() const { return approximation_; }
  // A refused record holds no design (S was set to kRefusedOrder by
  // DesignPrototype: a real order above 39, or a band design whose sections
  // would not fit the 31 slots); a band design of 21 sections also has S = 20.
  bool refused() const { return refusal_ != Refusal::kNone; }
  // Why: the order, or a specification outside the design's domain
  // (validate.hpp): an elliptic transition band too narrow for the extended
  // arithmetic, or a complete design whose cascade misses its mask.
  Refusal refusal() const { return refusal_; }
  bool transitionTooNarrow() const { return refusal_ == Refusal::kTransitionTooNarrow; }
  // Refuses a complete design whose digital cascade misses its mask
  // (engine/mask_check.hpp): every table is cleared and S = kRefusedOrder,
  // as for a refused order.
  void refuseMissedMask() {
    for (auto* table : {&sections, &analogue, &quantised}) {
      for (Sextet& s : *table) s.fill(0.0L);
    }
    for (auto& words : rom) words.fill(0);
    lastSection = kRefusedOrder;
    refusal_ = Refusal::kMaskMissed;
  }
  // ROM integer bits after quantisation.
  int romIntegerBits() const { return romExponent; }

 protected:
  explicit FilterRecord(Approximation a) : approximation_(a) {}

  // Order and analogue low-pass prototype; sets S = kRefusedOrder to refuse.
  virtual void DesignPrototype(Real k, Real D, Real& B) = 0;
  // Prototype to the requested filter type; fills the response table.
  virtual void TransformPrototype(Real B, Real C) = 0;

  // Marks the design refused: no section is written, S = kRefusedOrder.
  void refuseOrder() {
    lastSection = kRefusedOrder;
    refusal_ = Refusal::kOrder;
  }
  void refuseTransition() {
    refuseOrder();
    refusal_ = Refusal::kTransitionTooNarrow;
  }

  // The design driver asked the elliptic prototype for the exact pole
  // argument Λ in place of the usual one (designAnalogue).
  bool exactPoleArgument() const { return exactPoleArgument_; }

  friend std::unique_ptr<FilterRecord> designAnalogue(Approximation, std::uint8_t, Edges, Real,
                                                      Real, DesignStage, DesignScales*, bool);

 private:
  Refusal refusal_ = Refusal::kNone;
  bool exactPoleArgument_ = false;
  Approximation approximation_;
};

// The design engine's stages up to `stopAfter` (kPrototype or kTransform; the
// realisation above them is the design driver's, engine/design_filter.hpp);
// `scales`, when given, receives k, B, C and D. `exactPoleArgument`: the
// elliptic prototype takes the exact Λ whatever its selectivity (the driver's
// second attempt at a design whose usual Λ misses the mask). The
// specification must have passed validateSpecification() (design/validate.hpp).
std::unique_ptr<FilterRecord> designAnalogue(Approximation approximation, std::uint8_t filterType,
                                             Edges edges, Real ap, Real aa, DesignStage stopAfter,
                                             DesignScales* scales = nullptr,
                                             bool exactPoleArgument = false);

}  // namespace iir
