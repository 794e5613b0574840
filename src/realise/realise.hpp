// Cascade realisation: gain scaling, section building with the bilinear
// transformation, quantisation and the ROM map.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "design/filter_record.hpp"

namespace iir {

// The sections 0..last of a table (none for last < 0, at most the slots).
std::span<const Sextet> cascade(const std::array<Sextet, kSectionSlots>& table, int last);

// Squared magnitude of the cascade of squared-magnitude polynomials
// `sections`: analogue (x = Ω, uses w = Ω²) or digital (x = ω in radians,
// cosine form). An empty cascade passes everything: 1.
Real squaredMagnitude(Real x, bool digital, std::span<const Sextet> sections);

// One factor of that product: r × (P0 + P1·u + P2·v)/(Q0 + Q1·u + Q2·v) for
// the response sextet p, with (u, v) = (w, w²) or (cos ω, cos 2ω). Every
// evaluation of the cascade goes through it, so partial products kept by a
// caller agree with squaredMagnitude() to the last bit.
inline Real multiplySection(Real r, const Sextet& p, Real u, Real v) {
  return r * ((u * p[1] + p[0]) + v * p[2]) / ((u * p[4] + p[3]) + v * p[5]);
}

// The analogue filter with its gain distributed so that every partial
// cascade 0..k peaks at 1: each section's numerator divided by the root of
// its partial maximum, its response row by the maximum. confirmPeaks = false
// skips the scan of the whole frequency axis that confirms each
// candidate-search maximum (for comparison in tests).
AnalogueFilter scaleGain(AnalogueFilter filter, bool confirmPeaks = true);

// The part of a digital cascade that its prototype settles: specification,
// refusal, N, S and the edges, and no section yet. The record of a refused
// prototype is this cascade alone; buildSections starts from it.
DigitalCascade cascadeOf(const AnaloguePrototype& prototype);

// Bilinear transformation of a gain-scaled analogue filter, normalisation of
// every section and the attenuation achieved at the stop-band edges.
DigitalCascade buildSections(const AnalogueFilter& scaled);

// The digital cascade quantised at the requested word length (above 63
// means 63, below 1 means 1), with its ROM map.
QuantisedCascade quantise(const DigitalCascade& cascade, int requestedWordLength);

// The complete design of a digital cascade at a word length; also the
// record re-quantised at another: record = quantised(record, W).
inline FilterRecord quantised(const DigitalCascade& cascade, int requestedWordLength) {
  return FilterRecord{cascade, quantise(cascade, requestedWordLength)};
}

// Rounds value in place to a W-bit two's-complement word of scale E
// (q = 2^(E+1-W)); stores the integer word into code only if code is 0.
void Q(int W, int E, Real& value, std::int64_t& code);

// Fills the ROM code table and the ROM integer bits of `quantised` from the
// cascade's digital sections at the word length `quantised` holds.
void buildRomMap(const DigitalCascade& cascade, QuantisedCascade& quantised);

}  // namespace iir
