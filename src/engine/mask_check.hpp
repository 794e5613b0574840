// Whether a designed cascade meets the mask it was designed for.
//
// The digital sections are evaluated as they stand, in arithmetic that keeps
// its digits for poles next to z = 1 or z = −1: the coefficients of a section
// whose poles lie within ω of z = 1 cancel in b0 + b1 + b2 down to about ω²,
// so the polynomial is expanded about that point with the cancelling sums
// formed exactly (mask_check.cpp).
#pragma once

#include "design/filter_record.hpp"

namespace iir {

// How far a designed cascade may stray from its mask, in dB: pass band within
// [0, Ap], stop band at least Aa, and the achieved attenuation it reports
// equal to the loss at the stop-band edges.
inline constexpr Real kMaskToleranceDb = 0.01L;

struct MaskMeasure {
  Real leastLoss = 0;  // smallest loss in the pass bands, dB (0 after gain scaling)
  Real passLoss = 0;   // largest pass-band loss, dB
  Real stopLoss = 0;   // smallest stop-band loss, dB
  Real edgeLoss = 0;   // loss at the stop-band edge (the smaller of two), dB
};

// Measures a digital cascade (its section table, filter type and band
// edges) for its mask Ap, Aa (the specification's). Every sampled extreme
// within 0.5 dB of the mask's limits is refined to the last 1e-4 dB; the
// others are reported as sampled. Losses are capped at 400 dB, as the
// achieved attenuation is.
MaskMeasure measureMask(const DigitalCascade& cascade);

// The measure within kMaskToleranceDb of the cascade's mask Ap, Aa and of
// the achieved attenuation it reports.
bool meetsMask(const DigitalCascade& cascade, const MaskMeasure& measure);

}  // namespace iir
