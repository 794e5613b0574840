// The bit-true model of the distributed-arithmetic cascade.
//
// With the B-bit codes of the five words as integers, bit t of each (t = 0 the
// least significant, t = B − 1 the sign) forms the address e(t), and the
// accumulator holds the sum in units of qr·2^(1−B):
//
//   A = −R[e(B−1)]·2^(B−1) + Σ_{t=0}^{B−2} R[e(t)]·2^t,
//
// evaluated from the sign bit down, A ← 2·A + R[e(t)], exactly as the
// shift-accumulate hardware does it. |R| < 2^62 and B ≤ 32, so |A| < 2^95: a
// 128-bit accumulator never loses a bit. The section's output code is
// k = ⌊A·2^(Er+1−W) + 1/2⌋.
#include "hardware/da_cascade.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace iir::hw {

namespace {

__extension__ typedef __int128 Wide;  // exact sums of up to ~100 bits

// ⌊A·2^shift + 1/2⌋ as a wide integer. |A| < 2^95, so shifts up to 31 are
// exact; a larger one (a ROM scale far above any data word) gives ±2^100,
// which saturates to the right end and, being a multiple of every 2^B,
// wraps to 0 exactly as A·2^shift does.
Wide roundScaled(Wide A, int shift) {
  constexpr Wide kBeyond = Wide{1} << 100;
  if (A == 0) return 0;
  if (shift >= 0) {
    if (shift > 31) return A > 0 ? kBeyond : -kBeyond;
    return A * (Wide{1} << shift);
  }
  const int drop = -shift;
  if (drop >= 120) return 0;  // |A| < 2^95 ≪ half a unit
  const Wide half = Wide{1} << (drop - 1);
  return (A + half) >> drop;  // arithmetic shift: the floor
}

}  // namespace

DaCascade daCascade(const FilterRecord& record) {
  DaCascade cascade;
  cascade.wordLength = record.wordLength;
  cascade.romIntegerBits = record.romIntegerBits();
  if (record.refused()) return cascade;
  const int last = std::min<int>(record.lastSection, kSectionSlots - 1);

  // The coefficients' scale as quantisation chose it: E = ⌊log2 M⌋ + 1 for
  // the largest |a0|, |a1|, |a2|, |b1|, |b2| (b0 is the normalisation), M
  // never below 1e−10.
  Real M = 1e-10L;
  for (int i = 0; i <= last; ++i) {
    for (int slot : {kNum2, kNum1, kNum0, kDen1, kDen0}) {
      M = std::max(M, std::fabs(record.sections[i][slot]));
    }
  }
  cascade.coefficientBits = std::ilogb(M) + 1;

  // Digital slots: a0 = num2, a1 = num1, a2 = num0, b1 = den1, b2 = den0;
  // a first-order section keeps its z⁰ and z⁻¹ numerator coefficients in a1
  // and a2 and its z⁻¹ denominator coefficient in b2.
  auto biquad = [](const Sextet& c, bool firstOrder) {
    return firstOrder ? Biquad{c[kNum1], c[kNum0], 0, c[kDen0], 0}
                      : Biquad{c[kNum2], c[kNum1], c[kNum0], c[kDen1], c[kDen0]};
  };
  for (int i = 0; i <= last; ++i) {
    DaSection section;
    // A first-order section is the one whose digital b0 is not the
    // normalisation 1; its ROM holds only the entries with X2 = Y2 = 0.
    section.firstOrder = record.sections[i][kDen2] != 1;
    section.rom = record.rom[i];
    section.ideal = biquad(record.sections[i], section.firstOrder);
    section.quantised = biquad(record.quantised[i], section.firstOrder);
    cascade.sections.push_back(section);
  }
  return cascade;
}

namespace {

// The five words of a section, interleaved: bit t of x(n), x(n−1), x(n−2),
// y(n−1), y(n−2) sits at bits 5t..5t+4 (the address of position t), eight
// positions to a 40-bit lane, four lanes for up to 32 data bits. The next
// sample's lanes follow by moving X0→X1→X2 and Y1→Y2 one bit up inside every
// 5-bit field and putting in the new y(n−1): no per-bit work between samples.
constexpr int kLanes = 4;
constexpr int kPositionsPerLane = 8;
using Lanes = std::array<std::uint64_t, kLanes>;

// Field bits replicated over the eight positions of a lane.
constexpr std::uint64_t replicate(unsigned field) {
  std::uint64_t r = 0;
  for (int p = 0; p < kPositionsPerLane; ++p) r |= std::uint64_t{field} << (5 * p);
  return r;
}
constexpr std::uint64_t kMovesUp = replicate(0b01011);  // X0, X1 and Y1 move one up

// spread[b]: bit p of the byte b moved to bit 5p.
constexpr std::array<std::uint64_t, 256> makeSpread() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    for (int p = 0; p < kPositionsPerLane; ++p) table[b] |= std::uint64_t{(b >> p) & 1} << (5 * p);
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kSpread = makeSpread();

inline std::uint64_t spreadLane(std::uint64_t word, int lane) {
  return kSpread[(word >> (kPositionsPerLane * lane)) & 0xFF];
}

// The accumulator of one section-sample; Acc is 64 bits wide where
// |R|·2^B cannot reach 2^63, else 128.
template <typename Acc>
Acc accumulate(const DaSection& section, const Lanes& address, int B) {
  auto entry = [&](int t) {
    return static_cast<std::size_t>(
        (address[t / kPositionsPerLane] >> (5 * (t % kPositionsPerLane))) & 31);
  };
  Acc A = -Acc{section.rom[entry(B - 1)]};
  for (int t = B - 2; t >= 0; --t) A = 2 * A + section.rom[entry(t)];
  return A;
}

}  // namespace

std::vector<std::int64_t> memoryWords(const DaSection& section) {
  if (!section.firstOrder) return {section.rom.begin(), section.rom.end()};
  std::vector<std::int64_t> words;
  for (int a = 0; a < 8; ++a) words.push_back(section.rom[((a & 4) << 1) | (a & 3)]);
  return words;
}

BitTrueCascade::BitTrueCascade(const DaCascade& cascade, int dataBits, Overflow overflow)
    : cascade_(&cascade), B_(dataBits), overflow_(overflow) {
  if (dataBits < kMinDataBits || dataBits > kMaxDataBits) {
    throw std::invalid_argument("data word length " + std::to_string(dataBits) + " is outside " +
                                std::to_string(kMinDataBits) + ".." + std::to_string(kMaxDataBits));
  }
  const int B = dataBits;
  lowest_ = -(std::int64_t{1} << (B - 1));
  highest_ = (std::int64_t{1} << (B - 1)) - 1;
  shift_ = cascade.romIntegerBits + 1 - cascade.wordLength;
  wordMask_ = (std::uint64_t{1} << B) - 1;
  lanes_ = (B + kPositionsPerLane - 1) / kPositionsPerLane;
  // The ROM words need at most W bits; the sum of B of them shifted by up
  // to B − 1 bits then stays below 2^(W + B).
  std::int64_t largestWord = 0;
  for (const DaSection& section : cascade.sections) {
    for (std::int64_t r : section.rom) largestWord = std::max(largestWord, r < 0 ? -r : r);
  }
  narrow_ = largestWord < (std::int64_t{1} << (62 - B));

  // Every section's address lanes with X1, X2, Y1, Y2 of the next sample in
  // place; a first-order section keeps X2 and Y2 at zero.
  const std::size_t count = cascade.sections.size();
  states_.assign(count, Lanes{});
  overflows_.assign(count, 0);
  keep_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    keep_[i] = cascade.sections[i].firstOrder ? replicate(0b01011) : replicate(0b11111);
  }
}

std::int64_t BitTrueCascade::step(std::int64_t code) {
  const int B = B_;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const DaSection& section = cascade_->sections[i];
    Lanes& address = states_[i];
    const std::uint64_t x0 = static_cast<std::uint64_t>(code) & wordMask_;
    for (int l = 0; l < lanes_; ++l) address[l] |= spreadLane(x0, l);

    const Wide A = narrow_ ? Wide{accumulate<std::int64_t>(section, address, B)}
                           : accumulate<Wide>(section, address, B);
    const Wide k = roundScaled(A, shift_);
    std::int64_t y;
    if (k < lowest_ || k > highest_) {
      ++overflows_[i];
      if (overflow_ == Overflow::Saturate) {
        y = k < lowest_ ? lowest_ : highest_;
      } else {
        // Modulo 2^B into the signed range: keep the low B bits and
        // sign-extend from bit B − 1.
        const std::uint64_t bits = static_cast<std::uint64_t>(k) & wordMask_;
        y = static_cast<std::int64_t>(bits ^ (std::uint64_t{1} << (B - 1))) + lowest_;
      }
    } else {
      y = static_cast<std::int64_t>(k);
    }

    const std::uint64_t yBits = static_cast<std::uint64_t>(y) & wordMask_;
    for (int l = 0; l < lanes_; ++l) {
      address[l] = (((address[l] & kMovesUp) << 1) | (spreadLane(yBits, l) << 3)) & keep_[i];
    }
    code = y;
  }
  return code;
}

SimulationResult simulate(const DaCascade& cascade, std::span<const std::int64_t> input,
                          int dataBits, Overflow overflow) {
  BitTrueCascade model(cascade, dataBits, overflow);
  for (std::int64_t code : input) {
    if (!model.fits(code)) {
      throw std::invalid_argument("input code " + std::to_string(code) + " does not fit " +
                                  std::to_string(dataBits) + " bits");
    }
  }
  SimulationResult result;
  result.output.reserve(input.size());
  for (std::int64_t code : input) result.output.push_back(model.step(code));
  result.overflows = model.overflows();
  return result;
}

IdealCascade::IdealCascade(const DaCascade& cascade, int dataBits)
    : cascade_(&cascade),
      step_(std::ldexp(Real{1}, 1 - dataBits)),
      states_(cascade.sections.size()) {}

Real IdealCascade::step(std::int64_t code) {
  static const Real kNegligible = std::ldexp(Real{1}, -8000);
  Real x = static_cast<Real>(code) * step_;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const Biquad& c = cascade_->sections[i].ideal;
    State& s = states_[i];
    // Direct form I, the difference equation the ROM tabulates.
    Real y = c.a0 * x + c.a1 * s.x1 + c.a2 * s.x2 - c.b1 * s.y1 - c.b2 * s.y2;
    if (std::fabs(y) < kNegligible) y = 0;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    x = y;
  }
  return x;
}

std::vector<Real> idealOutput(const DaCascade& cascade, std::span<const std::int64_t> input,
                              int dataBits) {
  IdealCascade ideal(cascade, dataBits);
  std::vector<Real> output;
  output.reserve(input.size());
  for (std::int64_t code : input) output.push_back(ideal.step(code));
  return output;
}

AccuracyMeter::AccuracyMeter(int dataBits)
    : step_(std::ldexp(Real{1}, 1 - dataBits)), steps_(std::ldexp(Real{1}, dataBits - 1)) {}

void AccuracyMeter::add(std::int64_t output, Real ideal) {
  const Real error = static_cast<Real>(output) * step_ - ideal;
  signal_ += ideal * ideal;
  noise_ += error * error;
  largest_ = std::max(largest_, std::fabs(error) * steps_);  // exact: a power of two
}

Accuracy AccuracyMeter::result() const {
  Accuracy a;
  a.largestError = largest_;
  constexpr Real kInfinity = std::numeric_limits<Real>::infinity();
  if (noise_ == 0) {
    // No error at all: unbounded, or 0/0 when there is no signal either.
    a.snrDb = signal_ == 0 ? std::numeric_limits<Real>::quiet_NaN() : kInfinity;
  } else {
    a.snrDb = signal_ == 0 ? -kInfinity : 10 * std::log10(signal_ / noise_);
  }
  return a;
}

Accuracy accuracy(std::span<const std::int64_t> output, std::span<const Real> ideal, int dataBits) {
  AccuracyMeter meter(dataBits);
  const std::size_t n = std::min(output.size(), ideal.size());
  for (std::size_t t = 0; t < n; ++t) meter.add(output[t], ideal[t]);
  return meter.result();
}

std::size_t limitCycleTailLength(std::size_t zeros) {
  return zeros == 0 ? 0 : std::max<std::size_t>(1, zeros / 2);
}

std::size_t limitCycleHeadLength(std::size_t zeros) {
  const std::size_t length = limitCycleTailLength(zeros);
  return std::min(length, length / 2 + 1);
}

LimitCycle findLimitCycle(const BitTrueCascade& atTail, std::size_t zeros, std::int64_t tailPeak,
                          std::span<const std::int32_t> head) {
  LimitCycle cycle;
  if (zeros == 0) return cycle;
  cycle.checked = true;
  const std::size_t length = limitCycleTailLength(zeros);
  cycle.peak = tailPeak;
  if (cycle.peak == 0) {
    cycle.settled = true;
    return cycle;
  }
  const std::size_t known = std::min(head.size(), length);
  BitTrueCascade lead = atTail, lag = atTail;
  for (std::size_t p = 1; 2 * p <= length; ++p) {
    std::size_t t = p;
    bool repeats = true;
    for (; t < known && repeats; ++t) repeats = head[t] == head[t - p];
    if (!repeats) continue;
    if (t < length) {
      // Beyond the head: replay outputs t and t − p onwards.
      lead = atTail;
      lag = atTail;
      for (std::size_t i = 0; i < t; ++i) lead.step(0);
      for (std::size_t i = 0; i < t - p; ++i) lag.step(0);
      for (; t < length && repeats; ++t) repeats = lead.step(0) == lag.step(0);
    }
    if (repeats) {
      cycle.present = true;
      cycle.period = static_cast<int>(p);
      return cycle;
    }
  }
  return cycle;
}

LimitCycle findLimitCycle(std::span<const std::int64_t> output, std::size_t zeros) {
  LimitCycle cycle;
  zeros = std::min(zeros, output.size());
  if (zeros == 0) return cycle;
  cycle.checked = true;
  // The second half of the zeros: the transient of the signal's end has had
  // the first half to die away.
  const std::size_t length = limitCycleTailLength(zeros);
  const std::span<const std::int64_t> tail = output.subspan(output.size() - length);
  for (std::int64_t code : tail) cycle.peak = std::max(cycle.peak, code < 0 ? -code : code);
  if (cycle.peak == 0) {
    cycle.settled = true;
    return cycle;
  }
  for (std::size_t p = 1; 2 * p <= length; ++p) {
    bool repeats = true;
    for (std::size_t t = p; t < length && repeats; ++t) repeats = tail[t] == tail[t - p];
    if (repeats) {
      cycle.present = true;
      cycle.period = static_cast<int>(p);
      return cycle;
    }
  }
  return cycle;
}

}  // namespace iir::hw
