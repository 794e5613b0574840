// Test signals, the ideal cascade, the accuracy figures and the limit-cycle
// check.
#include "hardware/signals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/hardware_support.hpp"
#include "realise/realise.hpp"
#include "support/files.hpp"

namespace iir::hw {
namespace {

using Codes = std::vector<std::int64_t>;

// Every call writes into one scratch folder that is made on the first call and kept for the run,
// so writing the same name again replaces the earlier file; the unnamed ofstream is closed at the
// end of its statement, so the text is on disk before the path is returned.
std::string writeTemp(const std::string& name, const std::string& text) {
  static const ::iir::testing::ScratchFolder folder("iir_signal_");
  const auto path = folder / name;
  std::ofstream(path) << text;
  return path.string();
}

// A request is {signal, amplitude, samples, zeros}, and B is the data width, whose full-scale code
// is 2^(B−1) − 1: 127 at B = 8, 32767 at B = 16, 1 at B = 2. The zeros come after the samples, so
// {"impulse", 1, 4, 2} gives six codes.
TEST(Signals, ShapesAmplitudeAndZeros) {
  struct Case {
    SignalRequest request;
    int B;
    Codes want;
  };
  // Worked values: 0.5·127 = 63.5 becomes 64, and 0.001·32767 = 32.767 becomes 33. For "sine:F"
  // the n-th sample is sin(π·F·n), so F = 0.5 steps a quarter period and F = 1 puts every sample
  // on a zero.
  const Case cases[] = {
      {{"impulse", 1, 4, 2}, 8, {127, 0, 0, 0, 0, 0}},
      {{"step", 0.5, 3, 1}, 8, {64, 64, 64, 0}},         // 63.5 rounds up
      {{"step", 1, 2, 0}, 2, {1, 1}},                    // 2-bit data: largest code 1
      {{"impulse", 0.001, 1, 0}, 16, {33}},              // 32.767 → 33
      {{"sine:0.5", 1, 5, 0}, 8, {0, 127, 0, -127, 0}},  // quarter-period steps, sin(π)≈0
      {{"sine:1", 1, 3, 0}, 16, {0, 0, 0}},              // at Fн every sample lands on a zero
      {{"impulse", 1, 0, 3}, 8, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Signal s = makeSignal(c.request, c.B);
    SCOPED_TRACE(c.request.signal);
    ASSERT_EQ(s.error, SignalError::None) << s.message;
    EXPECT_EQ(s.codes, c.want);
    EXPECT_EQ(s.zeros, static_cast<std::size_t>(c.request.zeros));
  }
}

// The reference rounds with floor(v + ½), so a negative half such as −2.5 becomes −2 and not −3;
// the sine is taken directly at each n.
TEST(Signals, SineRoundsHalfUpOfTheScaledSine) {
  const Signal s = makeSignal({"sine:0.1", 0.75, 40, 0}, 16);
  ASSERT_EQ(s.error, SignalError::None);
  for (std::size_t n = 0; n < s.codes.size(); ++n) {
    const long double v = 0.75L * 32767 * std::sin(3.14159265358979323846L * 0.1L * n);
    EXPECT_EQ(s.codes[n], static_cast<std::int64_t>(std::floor(v + 0.5L))) << n;
  }
}

// Leading spaces, a '+' sign, blank lines and CRLF endings are accepted. The count of 256 does not
// pad the three codes read; only the two zeros are added after them.
TEST(Signals, FileCodesAndTheirRefusals) {
  const Signal ok = makeSignal({"file:" + writeTemp("ok", " 5\n-128\n\n+127\r\n"), 1, 256, 2}, 8);
  ASSERT_EQ(ok.error, SignalError::None) << ok.message;
  EXPECT_EQ(ok.codes, (Codes{5, -128, 127, 0, 0}));

  struct Bad {
    const char* text;
    const char* says;
  };
  // At B = 8 the codes must lie in −128..127; the message gives the line as ":2:". A fraction,
  // hex, two numbers on a line, or a number too long for 64 bits is a Data error, and no codes are
  // kept.
  for (const Bad& bad :
       {Bad{"1\n128\n", ":2: the code 128 is outside -128..127"}, Bad{"1\n-129\n", ":2:"},
        Bad{"1.5\n", "\"1.5\" is not an integer"}, Bad{"0x10\n", "not an integer"},
        Bad{"7 8\n", "not an integer"}, Bad{"99999999999999999999999\n", "outside"}}) {
    const Signal s = makeSignal({"file:" + writeTemp("bad", bad.text), 1, 256, 0}, 8);
    EXPECT_EQ(s.error, SignalError::Data) << bad.text;
    EXPECT_NE(s.message.find(bad.says), std::string::npos) << s.message;
    EXPECT_TRUE(s.codes.empty());
  }
  // A file that cannot be opened is NoInput, which is kept apart from Data errors about the file's
  // contents.
  EXPECT_EQ(makeSignal({"file:/nonexistent/codes.txt", 1, 1, 0}, 8).error, SignalError::NoInput);
}

TEST(Signals, FileBoundsAndQuotedLines) {
  struct Bad {
    std::string text;
    std::string says;
  };
  // An empty file and one holding only whitespace both give "no samples". Lines are limited to 64
  // characters. Bytes that cannot be printed are escaped as \xNN in the quote.
  const Bad bads[] = {
      {"", ": no samples"},
      {"\n  \n\r\n", ": no samples"},
      {"1\n" + std::string(65, '7') + "\n", ":2: the line is longer than 64 characters: \"777"},
      // Control characters, quotes and bytes beyond ASCII come out escaped.
      {"\x1b[31m\"\xff\n", ":1: \"\\x1b[31m\\\"\\xff\" is not an integer code"},
      // A long line is quoted shortened.
      {std::string(2'000'000, 'x'), "characters: \"" + std::string(40, 'x') + "\"..."},
  };
  for (const Bad& bad : bads) {
    const Signal s = makeSignal({"file:" + writeTemp("bounds", bad.text), 1, 256, 3}, 8);
    EXPECT_EQ(s.error, SignalError::Data) << bad.says;
    EXPECT_NE(s.message.find(bad.says), std::string::npos) << s.message;
    // Every message stays under 200 characters, even for the 2 000 000-character line, whose quote
    // is cut to 40 characters followed by "...".
    EXPECT_LT(s.message.size(), 200u);
  }
  // A line of exactly the longest length is fine.
  const Signal longest =
      makeSignal({"file:" + writeTemp("longest", std::string(62, ' ') + "-5\n"), 1, 1, 0}, 8);
  EXPECT_EQ(longest.codes, Codes{-5});
  // An endless input without line breaks is refused at its first line.
  const SignalSource zero = openSignal({"file:/dev/zero", 1, 1, 0}, 8);
  EXPECT_EQ(zero.error, SignalError::Data);
  EXPECT_NE(zero.message.find("/dev/zero:1: the line is longer"), std::string::npos);
  EXPECT_NE(zero.message.find("\\x00"), std::string::npos);
}

// kMostSamples newlines put the "1" one line past the limit, and the message names 10000000. With
// one newline fewer the code sits on the last allowed line, and since blank lines are not samples,
// samples is 1.
TEST(Signals, FileLineLimit) {
  const std::string path = writeTemp("lines", std::string(kMostSamples, '\n') + "1\n");
  const SignalSource over = openSignal({"file:" + path, 1, 1, 0}, 8);
  EXPECT_EQ(over.error, SignalError::Data);
  EXPECT_NE(over.message.find("more than 10000000 lines"), std::string::npos) << over.message;
  const SignalSource at = openSignal(
      {"file:" + writeTemp("lines", std::string(kMostSamples - 1, '\n') + "1\n"), 1, 1, 0}, 8);
  ASSERT_EQ(at.error, SignalError::None) << at.message;
  EXPECT_EQ(at.samples, 1u);
  // Both writes used the name "lines" and so the same path; this deletes the second, large file.
  std::filesystem::remove(path);
}

// F covers 0, 1 and tiny values, and B = 32 makes full scale 2^31 − 1.
TEST(Signals, SineCodesAreTheDirectFormulasInOrderAndAtJumps) {
  // The source turns the phase on by rotation; every code must still be
  // ⌊A'·sin(π·F·n) + 1/2⌋ with the sine taken directly, at 32-bit data too,
  // also far into a long signal and after jumps.
  for (const double F : {0.1, 0.37, 1.0 / 3, 0.5, 1.0, 0.0, 0.999, 1e-6}) {
    for (const int B : {16, 32}) {
      const SignalSource s = openSignal({"sine:" + std::to_string(F), 0.9, kMostSamples, 0}, B);
      ASSERT_EQ(s.error, SignalError::None);
      const long double full = static_cast<long double>(0.9) *
                               static_cast<long double>((std::int64_t{1} << (B - 1)) - 1);
      // to_string keeps six decimals, so 1e-6 is read as "0.000001"; parsing the same text gives
      // the reference the exact frequency the source uses.
      const long double f = std::stold(std::to_string(F));  // as the source reads it
      auto direct = [&](std::size_t n) {
        return static_cast<std::int64_t>(
            std::floor(full * std::sin(3.14159265358979323846264338327950288L * f * n) + 0.5L));
      };
      int mismatches = 0;
      // There are three windows of 20 000 consecutive samples: the start, the middle, and the
      // stretch ending at 10 000 000.
      for (std::size_t start : {std::size_t{0}, std::size_t{4'000'000}, std::size_t{9'980'000}}) {
        for (std::size_t n = start; n < start + 20'000; ++n) mismatches += s[n] != direct(n);
      }
      // Strides of 999 983 visit widely spaced indices out of order, so s[n] must be right however
      // it is reached.
      for (std::size_t n = 7; n < 5'000'000; n += 999'983) mismatches += s[n] != direct(n);
      EXPECT_EQ(mismatches, 0) << "F=" << F << " B=" << B;
    }
  }
}

// size() counts the zeros as well as the samples, the same as the codes that makeSignal holds.
TEST(Signals, SourceProducesWhatMakeSignalHolds) {
  for (const SignalRequest& r :
       {SignalRequest{"sine:0.37", 0.9, 300, 20}, SignalRequest{"impulse", 0.5, 5, 5},
        SignalRequest{"step", 1, 7, 0}}) {
    const SignalSource source = openSignal(r, 12);
    const Signal held = makeSignal(r, 12);
    ASSERT_EQ(source.size(), held.codes.size());
    EXPECT_EQ(source.zeros, held.zeros);
    for (std::size_t n = 0; n < source.size(); ++n) EXPECT_EQ(source[n], held.codes[n]) << n;
  }
  // A sample count above kMostSamples is refused as a Usage error before anything is produced, not
  // as a Data error.
  EXPECT_EQ(openSignal({"step", 1, kMostSamples + 1, 0}, 8).error, SignalError::Usage);
}

// An unknown shape, a sine with no frequency, a bad one, or one above 1, an amplitude of 0 or
// above 1, a negative count and an empty file name are all Usage errors.
TEST(Signals, MalformedRequestsAreUsageErrors) {
  for (const SignalRequest& r :
       {SignalRequest{"ramp", 1, 4, 0}, SignalRequest{"sine:", 1, 4, 0},
        SignalRequest{"sine:1.5", 1, 4, 0}, SignalRequest{"sine:x", 1, 4, 0},
        SignalRequest{"impulse", 0, 4, 0}, SignalRequest{"impulse", 1.01, 4, 0},
        SignalRequest{"step", 1, -1, 0}, SignalRequest{"file:", 1, 4, 0}}) {
    EXPECT_EQ(makeSignal(r, 16).error, SignalError::Usage) << r.signal << " A=" << r.amplitude;
  }
}

// ---- the ideal cascade and the accuracy -----------------------------------

using hwtest::oneSection;

// With a0 = ½ and B = W = 8, the input 101 gives the ideal value 50.5 codes, stored as 50.5/128 of
// full scale. The bit-true output has to round it, so the largest error is half a code.
TEST(Accuracy, HalfGainErrorIsHalfAStep) {
  const FilterRecord record = oneSection(0.5L, 0, 0, 0, 0, 8);
  const DaCascade c = daCascade(record);
  const Codes in{101, 100};
  const auto ideal = idealOutput(c, in, 8);
  EXPECT_EQ(ideal[0], 50.5L / 128);
  const auto out = simulate(c, in, 8, Overflow::Saturate).output;
  const Accuracy a = accuracy(out, ideal, 8);
  EXPECT_EQ(a.largestError, 0.5L);
  // Σ ideal² = (50.5² + 50²)/128², Σ error² = 0.5²/128².
  EXPECT_NEAR(static_cast<double>(a.snrDb), 10 * std::log10((50.5 * 50.5 + 50.0 * 50.0) / 0.25),
              1e-9);
}

// No signal and no error gives NaN. Error with no signal gives −∞. Output 64 against the ideal ½
// (64 of 128) has no error and gives +∞.
TEST(Accuracy, EdgeCasesOfTheRatio) {
  const std::vector<Real> zero{0, 0};
  EXPECT_TRUE(std::isnan(accuracy(Codes{0, 0}, zero, 8).snrDb));  // no signal, no error
  EXPECT_TRUE(std::isnan(accuracy(Codes{}, std::vector<Real>{}, 8).snrDb));
  EXPECT_EQ(accuracy(Codes{1, 0}, zero, 8).snrDb, -std::numeric_limits<Real>::infinity());
  EXPECT_EQ(accuracy(Codes{64, 0}, std::vector<Real>{0.5L, 0}, 8).snrDb,
            std::numeric_limits<Real>::infinity());
}

// Long ROM words (W = 40) keep 24-bit outputs within 20 codes of the ideal cascade and above 100
// dB. At W = 8 the SNR falls at least 40 dB below that.
TEST(Accuracy, LongWordsFollowTheIdealCascade) {
  auto record =
      designFilter(Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60);
  const Signal s = makeSignal({"sine:0.05", 0.5, 400, 0}, 24);
  record = quantised(record, 40);
  DaCascade c = daCascade(record);
  const auto ideal = idealOutput(c, s.codes, 24);
  const Accuracy fine = accuracy(simulate(c, s.codes, 24, Overflow::Saturate).output, ideal, 24);
  EXPECT_LT(fine.largestError, 20);
  EXPECT_GT(fine.snrDb, 100);
  // Coarse ROM words leave the ideal cascade far behind.
  record = quantised(record, 8);
  c = daCascade(record);
  const Accuracy coarse = accuracy(simulate(c, s.codes, 24, Overflow::Saturate).output, ideal, 24);
  EXPECT_LT(coarse.snrDb, fine.snrDb - 40);
}

// ---- limit cycles ----------------------------------------------------------

TEST(LimitCycles, TailsOfTheZeros) {
  // The zeros count is the number of trailing outputs made after the input stopped. When it is 0
  // the check is not made at all, and checked stays false.
  struct Case {
    Codes output;
    std::size_t zeros;
    bool checked, settled, present;
    int period;
    std::int64_t peak;
  };
  const Case cases[] = {
      {{9, 9, 5, 1, 0, 0, 0, 0}, 6, true, true, false, 0, 0},
      {{9, 3, 1, -1, 1, -1, 1, -1, 1, -1}, 8, true, false, true, 2, 1},
      {{9, 7, 0, 2, -3, 0, 2, -3, 0, 2, -3, 0, 2, -3}, 12, true, false, true, 3, 3},
      {{9, 3, 1, -1, 1, -1, 1, -1}, 6, true, false, false, 0, 1},  // one period: not yet a cycle
      {{9, 8, 7, 6, 5, 4, 3, 2}, 6, true, false, false, 0, 4},     // still decaying
      {{4, 4, 4}, 0, false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    const LimitCycle l = findLimitCycle(c.output, c.zeros);
    EXPECT_EQ(l.checked, c.checked);
    EXPECT_EQ(l.settled, c.settled);
    EXPECT_EQ(l.present, c.present);
    EXPECT_EQ(l.period, c.period);
    EXPECT_EQ(l.peak, c.peak);
  }
}

// Impulse amplitude ½ at B = 8 is code 64. The output then halves: 64, 32, 16, 8, 4, 2, 1, 1, and
// so on.
TEST(LimitCycles, RoundingHalfUpSustainsAConstantCycle) {
  // y(n) = x(n) + y(n−1)/2 at B = 8: the output halves down to 1, where
  // 1/2 rounds back up to 1 for ever. The ideal cascade decays to 0.
  const FilterRecord record = oneSection(1, 0, 0, -0.5L, 0, 8);
  const DaCascade c = daCascade(record);
  const Signal s = makeSignal({"impulse", 0.5, 1, 40}, 8);
  const auto out = simulate(c, s.codes, 8, Overflow::Saturate).output;
  const LimitCycle l = findLimitCycle(out, s.zeros);
  EXPECT_TRUE(l.present);
  EXPECT_EQ(l.period, 1);
  EXPECT_EQ(l.peak, 1);
  // y(n) = x(n) − 0.75·y(n−2): from an impulse of 2 the rounding keeps
  // ±1 alive in a cycle of four samples: 2, 0, −1, 0, 1, 0, −1, 0, …
  const FilterRecord ring = oneSection(1, 0, 0, 0, 0.75L, 8);
  const auto ringOut = simulate(daCascade(ring), makeSignal({"impulse", 2.0 / 127, 1, 40}, 8).codes,
                                8, Overflow::Saturate)
                           .output;
  EXPECT_EQ((Codes(ringOut.begin(), ringOut.begin() + 6)), (Codes{2, 0, -1, 0, 1, 0}));
  const LimitCycle r = findLimitCycle(ringOut, 40);
  EXPECT_TRUE(r.present);
  EXPECT_EQ(r.period, 4);
  EXPECT_EQ(r.peak, 1);
}

// The streaming check (the model at the tail's start, the tail's first
// outputs) against the check over the whole output, with the head cut short
// so that the replay beyond it is exercised too.
TEST(LimitCycles, StreamingCheckAgreesWithTheWholeOutput) {
  auto record =
      designFilter(Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60);
  for (int W : {10, 14, 20}) {
    record = quantised(record, W);
    const DaCascade c = daCascade(record);
    for (std::size_t zeros : {1u, 2u, 7u, 40u, 400u}) {
      const Signal s = makeSignal({"sine:0.1", 0.5, 64, static_cast<int>(zeros)}, 12);
      const auto out = simulate(c, s.codes, 12, Overflow::Saturate).output;
      const LimitCycle want = findLimitCycle(out, zeros);
      // The model is stepped through every input before the tail, so it holds the cascade's state
      // at the tail's first output. Its peak and its first outputs are then handed to the
      // streaming check.
      const std::size_t start = out.size() - limitCycleTailLength(zeros);
      BitTrueCascade model(c, 12, Overflow::Saturate);
      for (std::size_t n = 0; n < start; ++n) model.step(s.codes[n]);
      std::int64_t peak = 0;
      std::vector<std::int32_t> tail;
      for (std::size_t n = start; n < out.size(); ++n) {
        peak = std::max(peak, out[n] < 0 ? -out[n] : out[n]);
        tail.push_back(static_cast<std::int32_t>(out[n]));
      }
      // A head of only 3 outputs is shorter than limitCycleHeadLength, which forces the check to
      // replay the model beyond the head. The min keeps the span inside short tails.
      for (std::size_t headLength : {limitCycleHeadLength(zeros), std::size_t{3}}) {
        const std::span<const std::int32_t> head(tail.data(), std::min(headLength, tail.size()));
        const LimitCycle got = findLimitCycle(model, zeros, peak, head);
        SCOPED_TRACE(::testing::Message()
                     << "W=" << W << " zeros=" << zeros << " head=" << headLength);
        EXPECT_EQ(got.checked, want.checked);
        EXPECT_EQ(got.settled, want.settled);
        EXPECT_EQ(got.present, want.present);
        EXPECT_EQ(got.period, want.period);
        EXPECT_EQ(got.peak, want.peak);
      }
    }
  }
}

TEST(LimitCycles, ADesignsCycleGoesOnForEver) {
  // An elliptic low-pass at W = 14, B = 12 keeps ringing after a sine: the
  // cycle found over 400 zeros must still be there, unchanged, after 4000.
  auto record =
      designFilter(Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60);
  record = quantised(record, 14);
  const DaCascade c = daCascade(record);
  const Signal shortTail = makeSignal({"sine:0.1", 0.5, 256, 400}, 12);
  const LimitCycle found =
      findLimitCycle(simulate(c, shortTail.codes, 12, Overflow::Saturate).output, 400);
  ASSERT_TRUE(found.present);
  // The same input with 4000 zeros in place of 400 must give the same period and peak. That shows
  // the cycle is sustained, not a slow decay that a 400-sample tail happened to catch.
  const Signal longTail = makeSignal({"sine:0.1", 0.5, 256, 4000}, 12);
  const auto out = simulate(c, longTail.codes, 12, Overflow::Saturate).output;
  const LimitCycle later = findLimitCycle(out, 4000);
  EXPECT_TRUE(later.present);
  EXPECT_EQ(later.period, found.period);
  EXPECT_EQ(later.peak, found.peak);
  // The ideal cascade, on the same input, has long since decayed.
  EXPECT_LT(std::fabs(idealOutput(c, longTail.codes, 12).back()), 1e-6L);
}

}  // namespace
}  // namespace iir::hw
