// The shortest word that still meets the specification.
//
// Two filters come out of a design at word length W: the coefficient table
// (every coefficient rounded to W bits of the common scale E, what software
// multiplies with) and the filter the ROM holds (each single-coefficient ROM
// word rounded to W bits of the ROM's scale Er, what the hardware adds up).
// Where Er > E they differ, so each has its own shortest word.
//
// A filter meets the mask when its loss stays within Ap over every pass band
// and at least Aa over every stop band, to kMaskToleranceDb. The loss comes
// from each section's roots, so it stays exact for poles and zeros right next
// to z = ±1; it is sampled on a grid that holds every root's angle and
// refined by golden-section search at every sampled local extreme.
#pragma once

#include <vector>

#include "design/filter_record.hpp"
#include "hardware/da_cascade.hpp"

namespace iir::hw {

inline constexpr Real kMaskToleranceDb = 1e-3L;

// A band of digital angles ω in [0, π] and what its loss must satisfy.
struct MaskBand {
  Real lo = 0, hi = 0;
  bool pass = false;  // loss ≤ limit; else loss ≥ limit
  Real limit = 0;     // dB
};

// The pass and stop bands of a complete design, with Ap and the requested Aa.
std::vector<MaskBand> maskOf(const DigitalCascade& record);

// Which of the two quantised filters of a cascade.
enum class Held {
  RomWords,          // the single-coefficient ROM words times 2^(Er+1−W)
  CoefficientTable,  // the coefficients rounded at 2^(E+1−W)
};

// The sections of that filter.
std::vector<Biquad> heldFilter(const DaCascade& cascade, Held held);

// The largest violation of the mask in dB (≤ 0 when it is met).
Real maskViolation(const std::vector<Biquad>& sections, const std::vector<MaskBand>& mask);
// The same for the coefficient table of the cascade.
Real maskViolation(const DaCascade& cascade, const std::vector<MaskBand>& mask);

// |H(e^jω)|² of the sections, cancellation-free next to z = ±1.
Real squaredGain(const std::vector<Biquad>& sections, Real omega);

// The shortest words of the two filters: the smallest W in 2..63 such that
// the filter at W and at every longer word meets the mask, 0 when even 63
// bits do not.
struct MinWordLengths {
  int romWords = 0;
  int coefficientTable = 0;
};

// Both answers. The record is left quantised at the ROM words' answer (at
// its own word length when there is none).
MinWordLengths minWordLengths(FilterRecord& record);

// The ROM words' answer alone, the record left as minWordLengths leaves it.
int minWordLength(FilterRecord& record);

}  // namespace iir::hw
