// The distributed-arithmetic cascade as hardware holds it: for every section
// the ROM words of the ROM map at word length W, with the ROM integer bits Er
// that give them their scale (word R[e] stands for R[e]·2^(Er+1−W)).
//
// Data words are B-bit two's-complement fractions: code k in
// [−2^(B−1), 2^(B−1) − 1] stands for k·2^(1−B); bit 0 is the sign (weight
// −1), bit j ≥ 1 weighs 2^(−j). Bit j of x(n), x(n−1), x(n−2), y(n−1),
// y(n−2) addresses e_j = 16·Y2 + 8·Y1 + 4·X2 + 2·X1 + X0 (a first-order
// section: 8·Y1 + 2·X1 + X0), and the section's output is
//
//   s = 2^(Er+1−W)·(−R[e_0] + Σ_{j=1}^{B−1} R[e_j]·2^(−j)),
//
// summed exactly and rounded half up to B bits, k = ⌊s·2^(B−1) + 1/2⌋, then
// saturated (or wrapped modulo 2^B) into the word.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "design/filter_record.hpp"

namespace iir::hw {

enum class Overflow { Saturate, Wrap };

// (a0 + a1·z⁻¹ + a2·z⁻²)/(1 + b1·z⁻¹ + b2·z⁻²); a first-order section is
// (a0 + a1·z⁻¹)/(1 + b1·z⁻¹) with a2 = b2 = 0.
struct Biquad {
  Real a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
};

struct DaSection {
  bool firstOrder = false;                    // only entries 0–3 and 8–11 are used
  std::array<std::int64_t, kRomWords> rom{};  // R[e]
  Biquad ideal;      // the unquantised digital coefficients the ROM values come from
  Biquad quantised;  // the coefficients rounded to W bits of scale coefficientBits
};

struct DaCascade {
  int wordLength = 0;      // W, 1..63
  int romIntegerBits = 0;  // Er
  std::vector<DaSection> sections;
  // E of the quantised coefficients: a coefficient c stands for the integer
  // c·2^(W−1−E) of a W-bit word.
  int coefficientBits = 0;
};

// The shortest ROM word the search, the export and the HDL take: a sign bit
// and one bit of magnitude.
inline constexpr int kShortestWord = 2;
// The data word lengths B the bit-true model and the HDL take: the model
// sums B partial products of at most 63-bit words in 128 bits.
inline constexpr int kMinDataBits = 2;
inline constexpr int kMaxDataBits = 32;

// The cascade of a complete (not refused) design at its current word length.
DaCascade daCascade(const FilterRecord& record);

// The words of one section's memory in address order: the 32 of the ROM map,
// or for a first-order section the 8 addressed by 4·Y1 + 2·X1 + X0 (the ROM
// map's entries 0–3 and 8–11). Export files and generated HDL hold these.
std::vector<std::int64_t> memoryWords(const DaSection& section);

// The bit-true cascade one sample at a time. Its state is a few words per
// section, so a copy (or an assignment to an existing one, which allocates
// nothing) is cheap: the limit-cycle check replays the tail from one.
class BitTrueCascade {
 public:
  // B data bits, 2 ≤ B ≤ 32 (std::invalid_argument otherwise). The cascade
  // must outlive this.
  BitTrueCascade(const DaCascade& cascade, int dataBits, Overflow overflow);

  // The output code for the next input code (within B bits; checked by the
  // caller).
  std::int64_t step(std::int64_t code);

  bool fits(std::int64_t code) const { return code >= lowest_ && code <= highest_; }
  // Per section: the results saturated or wrapped so far.
  const std::vector<std::uint64_t>& overflows() const { return overflows_; }

  using Lanes = std::array<std::uint64_t, 4>;

 private:
  const DaCascade* cascade_;
  int B_, lanes_, shift_;
  bool narrow_;
  Overflow overflow_;
  std::int64_t lowest_, highest_;
  std::uint64_t wordMask_;
  std::vector<Lanes> states_;
  std::vector<std::uint64_t> keep_;
  std::vector<std::uint64_t> overflows_;
};

// The ideal cascade one sample at a time: the unquantised coefficients in
// extended precision, nothing rounded or limited. Values that decay below
// 2^−8000 are taken as zero: far below any data step, and otherwise they, or
// their squares in the SNR, reach the subnormal range as a response dies
// away, where the x87 unit is a hundred times slower.
class IdealCascade {
 public:
  IdealCascade(const DaCascade& cascade, int dataBits);
  Real step(std::int64_t code);

 private:
  struct State {
    Real x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  const DaCascade* cascade_;
  Real step_;  // 2^(1−B), the value of one code
  std::vector<State> states_;
};

struct SimulationResult {
  std::vector<std::int64_t> output;      // the last section's codes, one per input
  std::vector<std::uint64_t> overflows;  // per section: results saturated or wrapped
};

// Runs the input codes (each within B bits, 2 ≤ B ≤ 32) through the cascade,
// bit for bit as the hardware does, from a zero state.
SimulationResult simulate(const DaCascade& cascade, std::span<const std::int64_t> input,
                          int dataBits, Overflow overflow);

// The same input values (code·2^(1−B)) through the ideal cascade: the
// unquantised coefficients in extended precision, nothing rounded or limited.
std::vector<Real> idealOutput(const DaCascade& cascade, std::span<const std::int64_t> input,
                              int dataBits);

// The bit-true output against the ideal one, in the output's step 2^(1−B).
struct Accuracy {
  Real snrDb =
      0;  // 10·log10(Σ ideal² / Σ error²): +∞ without error, −∞ without signal, NaN for neither
  Real largestError = 0;  // max |output − ideal| in steps
};
Accuracy accuracy(std::span<const std::int64_t> output, std::span<const Real> ideal, int dataBits);

// The same, summed one sample at a time.
class AccuracyMeter {
 public:
  explicit AccuracyMeter(int dataBits);
  void add(std::int64_t output, Real ideal);
  Accuracy result() const;

 private:
  Real step_, steps_;  // 2^(1−B) and its inverse
  Real signal_ = 0, noise_ = 0, largest_ = 0;
};

// How the output ends over the `zeros` appended zero samples: settled at 0,
// or in a cycle (the shortest period that repeats over the second half of
// the zeros, at least twice; its largest |code|). A tail that neither
// settles nor repeats is still decaying: no cycle was seen.
struct LimitCycle {
  bool checked = false;  // zeros were appended
  bool settled = false;  // the output ends at 0
  bool present = false;  // the output ends in a non-zero cycle
  int period = 0;
  std::int64_t peak = 0;
};
LimitCycle findLimitCycle(std::span<const std::int64_t> output, std::size_t zeros);

// The same without holding the whole output. The tail is the last
// max(1, zeros/2) outputs; `atTail` is the cascade as it stood before them,
// `tailPeak` their largest |code| and `head` their first ones (the
// comparisons reach past it only for a candidate period that holds over
// all of it, and then replay the tail from `atTail`, fed with zeros).
LimitCycle findLimitCycle(const BitTrueCascade& atTail, std::size_t zeros, std::int64_t tailPeak,
                          std::span<const std::int32_t> head);

// The length of findLimitCycle's tail after `zeros` zeros, 0 without zeros,
// and how many of its first outputs the streaming check wants in `head`.
std::size_t limitCycleTailLength(std::size_t zeros);
std::size_t limitCycleHeadLength(std::size_t zeros);

}  // namespace iir::hw
