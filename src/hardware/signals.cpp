#include "hardware/signals.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>

namespace iir::hw {

namespace {

using Real = long double;

// ⌊x + 1/2⌋: halves round towards +∞, as the data path rounds.
std::int64_t roundHalfUp(Real x) { return static_cast<std::int64_t>(std::floor(x + 0.5L)); }

Signal failure(SignalError error, std::string message) {
  Signal s;
  s.error = error;
  s.message = std::move(message);
  return s;
}

bool parseReal(const std::string& text, Real& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stold(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size() && std::isfinite(value);
}

Signal readCodes(const std::string& path, std::int64_t lowest, std::int64_t highest, int B) {
  std::ifstream in(path);
  if (!in) return failure(SignalError::NoInput, "cannot read the signal file " + path);
  Signal s;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r");
    std::string text = line.substr(first, last - first + 1);
    const char* begin = text.data();
    if (*begin == '+') ++begin;
    std::int64_t code = 0;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), code);
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc{} && end == text.data() + text.size() &&
         (code < lowest || code > highest))) {
      return failure(SignalError::Data, where + "the code " + text + " is outside " +
                                            std::to_string(lowest) + ".." +
                                            std::to_string(highest) + " of " +
                                            std::to_string(B) + "-bit data");
    }
    if (ec != std::errc{} || end != text.data() + text.size()) {
      return failure(SignalError::Data, where + "\"" + text + "\" is not an integer code");
    }
    s.codes.push_back(code);
  }
  if (in.bad()) return failure(SignalError::NoInput, "cannot read the signal file " + path);
  return s;
}

}  // namespace

Signal makeSignal(const SignalRequest& request, int dataBits) {
  const int B = dataBits;
  const std::int64_t highest = (std::int64_t{1} << (B - 1)) - 1;
  const std::int64_t lowest = -highest - 1;
  const Real A = request.amplitude;
  if (!(A > 0 && A <= 1)) {
    return failure(SignalError::Usage, "the amplitude must lie in (0, 1]");
  }
  if (request.samples < 0 || request.zeros < 0) {
    return failure(SignalError::Usage, "the numbers of samples and zeros cannot be negative");
  }
  const std::size_t N = static_cast<std::size_t>(request.samples);
  const Real full = A * static_cast<Real>(highest);
  const std::string& kind = request.signal;

  Signal s;
  if (kind == "impulse") {
    s.codes.assign(N, 0);
    if (N > 0) s.codes[0] = roundHalfUp(full);
  } else if (kind == "step") {
    s.codes.assign(N, roundHalfUp(full));
  } else if (kind.rfind("sine:", 0) == 0) {
    Real F = 0;
    if (!parseReal(kind.substr(5), F) || F < 0 || F > 1) {
      return failure(SignalError::Usage,
                     "sine:F needs a frequency F in [0, 1] (a fraction of the Nyquist frequency)");
    }
    s.codes.reserve(N);
    for (std::size_t n = 0; n < N; ++n) {
      s.codes.push_back(
          roundHalfUp(full * std::sin(std::numbers::pi_v<Real> * F * static_cast<Real>(n))));
    }
  } else if (kind.rfind("file:", 0) == 0 && kind.size() > 5) {
    s = readCodes(kind.substr(5), lowest, highest, B);
    if (s.error != SignalError::None) return s;
  } else {
    return failure(SignalError::Usage, "unknown signal \"" + kind +
                                           "\" (impulse, step, sine:F or file:PATH)");
  }
  s.codes.insert(s.codes.end(), static_cast<std::size_t>(request.zeros), 0);
  s.zeros = static_cast<std::size_t>(request.zeros);
  return s;
}

}  // namespace iir::hw
