// The signal-file reader over arbitrary bytes: never crashes, accepts only
// files of integer codes that fit B bits, and whatever it refuses it names
// in a short message free of control characters (a binary or endless input
// must not reach the terminal raw).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hardware/signals.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the data word length, 2..32.
  const int B = 2 + data[0] % 31;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::FILE* file = fmemopen(text.data(), text.size(), "rb");
  if (file == nullptr) {
    if (text.empty()) return 0;  // fmemopen refuses a zero-length buffer
    std::abort();
  }
  const iir::hw::SignalSource s = iir::hw::readSignalFile(file, "f", B);
  std::fclose(file);

  const std::int64_t highest = (std::int64_t{1} << (B - 1)) - 1;
  if (s.error == iir::hw::SignalError::None) {
    if (s.samples == 0 || s.samples > static_cast<std::size_t>(iir::hw::kMostSamples)) std::abort();
    if (s.zeros != 0 || s.size() != s.samples) std::abort();
    for (std::size_t n = 0; n < s.size(); ++n) {
      const std::int64_t code = s[n];
      if (code < -highest - 1 || code > highest) std::abort();
    }
    if (s[s.size()] != 0) std::abort();  // past the end: a zero
  } else {
    if (s.message.empty() || s.message.size() > 300) std::abort();
    for (const char c : s.message) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7F) std::abort();
    }
  }
  return 0;
}
