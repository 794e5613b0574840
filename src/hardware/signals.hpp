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
#include <string>
#include <vector>

namespace iir::hw {

struct SignalRequest {
  std::string signal = "impulse";
  double amplitude = 1;
  int samples = 256;
  int zeros = 0;
};

enum class SignalError {
  None,
  Usage,    // the request itself is malformed (unknown kind, A or F out of range)
  Data,     // a line of the file is not an integer code that fits B bits
  NoInput,  // the file cannot be read
};

struct Signal {
  SignalError error = SignalError::None;
  std::string message;              // what is wrong, for the user
  std::vector<std::int64_t> codes;  // the signal followed by the zeros
  std::size_t zeros = 0;            // how many of the codes are the appended zeros
};

// The codes of the request at B data bits (2 ≤ B ≤ 32).
Signal makeSignal(const SignalRequest& request, int dataBits);

}  // namespace iir::hw
