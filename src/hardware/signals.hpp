// Test signals for the bit-true model and the hardware testbenches, as B-bit
// input codes.
//
//   impulse   the amplitude code, then zeros
//   step      the amplitude code on every sample
//   sine:F    k(n) = ⌊A·(2^(B−1) − 1)·sin(π·F·n) + 1/2⌋, F a fraction of Fн in [0, 1]
//   file:PATH one integer code per line (blank lines are skipped)
//
// The amplitude code is ⌊A·(2^(B−1) − 1) + 1/2⌋ for A in (0, 1]; N samples
// (the file's own count for file:), then Z zero samples appended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace iir::hw {

// The most samples of a signal, and the most zeros after it: enough for any
// test bench, and a bound on the work and memory a typo can ask for. A
// signal file holds at most this many lines.
inline constexpr int kMostSamples = 10'000'000;
// The longest line of a signal file: a 64-bit code with blanks fits easily.
inline constexpr std::size_t kLongestSignalLine = 64;

struct SignalRequest {
  std::string signal = "impulse";
  double amplitude = 1;
  int samples = 256;
  int zeros = 0;
};

enum class SignalError {
  None,
  Usage,    // the request itself is malformed (unknown kind, A or F out of range)
  Data,     // the file's lines are not integer codes that fit B bits, or there are none
  NoInput,  // the file cannot be read
};

// A signal produced one code at a time, so that a long one is never held:
// only a file's codes are kept, as 32-bit integers (B ≤ 32) in blocks, so
// that growing never holds two copies.
struct SignalSource {
  SignalError error = SignalError::None;
  std::string message;  // what is wrong, for the user
  std::size_t samples = 0;
  std::size_t zeros = 0;

  enum class Kind { Impulse, Step, Sine, File } kind = Kind::Impulse;
  std::int64_t amplitudeCode = 0;
  long double full = 0, frequency = 0;  // sine: A·(2^(B−1) − 1) and F
  static constexpr int kBlockBits = 20;
  std::vector<std::vector<std::int32_t>> fileCodes;  // blocks of 2^kBlockBits

  std::size_t size() const { return samples + zeros; }
  // Code n of the signal followed by its zeros, n < size(). Fastest in
  // order: a sine then turns its phase on by a rotation.
  std::int64_t operator[](std::size_t n) const;

 private:
  std::int64_t sineCode(std::size_t n) const;
  // sin and cos of c·n for n = next_, c = π·F as a long double.
  mutable std::size_t next_ = 0;
  mutable bool rotating_ = false;
  mutable long double sin_ = 0, cos_ = 1, sinStep_ = 0, cosStep_ = 1;
  // c = π·F split into a 40-bit head and the tail, set with the first code.
  mutable long double step_ = 0, stepHead_ = 0, stepTail_ = 0;
};

// The source of the request at B data bits (2 ≤ B ≤ 32); a file is read and
// checked now.
SignalSource openSignal(const SignalRequest& request, int dataBits);

// The codes of a signal file read from `file`, named `name` in messages: at
// most kMostSamples lines of at most kLongestSignalLine characters, each
// blank or one integer code of B bits, at least one code. Reading stops at
// the first fault, so an endless or binary input is refused at once.
SignalSource readSignalFile(std::FILE* file, const std::string& name, int dataBits);

// A line as a message quotes it: at most 40 characters, with control and
// non-ASCII bytes, quotes and backslashes escaped.
std::string quotedLine(std::string_view line);

struct Signal {
  SignalError error = SignalError::None;
  std::string message;              // what is wrong, for the user
  std::vector<std::int64_t> codes;  // the signal followed by the zeros
  std::size_t zeros = 0;            // how many of the codes are the appended zeros
};

// The codes of the request at B data bits, all of them in memory.
Signal makeSignal(const SignalRequest& request, int dataBits);

}  // namespace iir::hw
