#include "hardware/signals.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>

namespace iir::hw {

namespace {

using Real = long double;
constexpr std::size_t kBlock = std::size_t{1} << SignalSource::kBlockBits;

// ⌊x + 1/2⌋: halves round towards +∞, as the data path rounds.
std::int64_t roundHalfUp(Real x) { return static_cast<std::int64_t>(std::floor(x + 0.5L)); }

SignalSource failure(SignalError error, std::string message) {
  SignalSource s;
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

// Reads lines of at most kLongestSignalLine characters in blocks; a longer
// line is cut there and reported as such.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}

  // The next line without its '\n'; false at the end or on a read error.
  // `tooLong` tells that the line went on beyond the bound (only its start
  // is in `line`).
  bool next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (;;) {
      if (at_ == end_ && !fill()) return !line.empty();
      const char c = buffer_[at_++];
      if (c == '\n') return true;
      if (line.size() == kLongestSignalLine) {
        tooLong = true;
        return true;
      }
      line.push_back(c);
    }
  }
  bool failed() const { return std::ferror(file_) != 0; }

 private:
  bool fill() {
    end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    at_ = 0;
    return end_ > 0;
  }
  std::FILE* file_;
  char buffer_[1 << 16];
  std::size_t at_ = 0, end_ = 0;
};

}  // namespace

std::string quotedLine(std::string_view line) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  for (std::size_t i = 0; i < line.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == '"' || c == '\\') {
      q += '\\';
      q += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      q += "\\x";
      q += kHex[c >> 4];
      q += kHex[c & 15];
    } else {
      q += static_cast<char>(c);
    }
  }
  return q + (line.size() > kShown ? "\"..." : "\"");
}

SignalSource readSignalFile(std::FILE* file, const std::string& name, int B) {
  const std::int64_t highest = (std::int64_t{1} << (B - 1)) - 1;
  const std::int64_t lowest = -highest - 1;
  SignalSource s;
  s.kind = SignalSource::Kind::File;
  auto reader = std::make_unique<LineReader>(file);
  std::string line;
  bool tooLong = false;
  for (long number = 1; reader->next(line, tooLong); ++number) {
    const std::string where = name + ":" + std::to_string(number) + ": ";
    if (number > kMostSamples) {
      return failure(SignalError::Data, name + ": more than " + std::to_string(kMostSamples) +
                                            " lines (the most samples a signal may have)");
    }
    if (tooLong) {
      return failure(SignalError::Data, where + "the line is longer than " +
                                            std::to_string(kLongestSignalLine) +
                                            " characters: " + quotedLine(line));
    }
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r");
    const std::string text = line.substr(first, last - first + 1);
    const char* begin = text.data();
    const char* const stop = text.data() + text.size();
    if (*begin == '+') ++begin;
    std::int64_t code = 0;
    const auto [end, ec] = std::from_chars(begin, stop, code);
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc{} && end == stop && (code < lowest || code > highest))) {
      // Digits alone go out as they stand; anything more is quoted.
      const std::string shown = end == stop ? text : quotedLine(text);
      return failure(SignalError::Data,
                     where + "the code " + shown + " is outside " + std::to_string(lowest) + ".." +
                         std::to_string(highest) + " of " + std::to_string(B) + "-bit data");
    }
    if (ec != std::errc{} || end != stop) {
      return failure(SignalError::Data, where + quotedLine(text) + " is not an integer code");
    }
    if (s.fileCodes.empty() || s.fileCodes.back().size() == kBlock) {
      s.fileCodes.emplace_back().reserve(kBlock);
    }
    s.fileCodes.back().push_back(static_cast<std::int32_t>(code));
    ++s.samples;
  }
  if (reader->failed()) return failure(SignalError::NoInput, "cannot read the signal file " + name);
  if (s.samples == 0) return failure(SignalError::Data, name + ": no samples");
  return s;
}

std::int64_t SignalSource::operator[](std::size_t n) const {
  if (n >= samples) return 0;
  switch (kind) {
    case Kind::Impulse:
      return n == 0 ? amplitudeCode : 0;
    case Kind::Step:
      return amplitudeCode;
    case Kind::Sine:
      return sineCode(n);
    case Kind::File:
      return fileCodes[n >> kBlockBits][n & (kBlock - 1)];
  }
  return 0;
}

// The code ⌊A'·sin(x_n) + 1/2⌋ with x_n = c·n rounded to a long double,
// c = π·F, as directly computed, but without a sine per sample. The rotation
// (s, k) ← (s·cos c + k·sin c, k·cos c − s·sin c) carries sin and cos of the
// exact c·n from sample to sample; the argument's own rounding
// d_n = x_n − c·n (exact: c splits into a 40-bit head, whose product with
// n < 2^24 is exact, and a tail) then gives sin x_n ≈ s + k·d_n. The
// rotation is restarted from the library's sine every kAnchor samples,
// keeping its error below 1e−16; only where the scaled value falls within
// kNearHalf of a rounding boundary is the sine taken directly, so every code
// is the direct one.
std::int64_t SignalSource::sineCode(std::size_t n) const {
  constexpr std::size_t kAnchor = 256;
  constexpr Real kNearHalf = 1e-5L;
  if (!rotating_) {
    // c, its split and its rotation depend on F alone: taken once, not per
    // sample or anchor.
    step_ = std::numbers::pi_v<Real> * frequency;
    int e = 0;
    const Real m = std::frexp(step_, &e);
    stepHead_ = std::ldexp(std::floor(std::ldexp(m, 40)), e - 40);
    stepTail_ = step_ - stepHead_;
    sinStep_ = std::sin(step_);
    cosStep_ = std::cos(step_);
  }
  const Real c = step_;
  const Real x = c * static_cast<Real>(n);
  const Real d = (x - stepHead_ * static_cast<Real>(n)) - stepTail_ * static_cast<Real>(n);
  if (!rotating_ || n != next_ || n % kAnchor == 0) {
    const Real sx = std::sin(x), cx = std::cos(x);
    sin_ = sx - cx * d;  // sin(c·n) = sin(x_n − d_n)
    cos_ = cx + sx * d;
    rotating_ = true;
  }
  const Real scaled = full * (sin_ + cos_ * d) + 0.5L;
  const Real fraction = scaled - std::floor(scaled);
  const std::int64_t code = fraction < kNearHalf || fraction > 1 - kNearHalf
                                ? roundHalfUp(full * std::sin(x))
                                : static_cast<std::int64_t>(std::floor(scaled));
  const Real s = sin_;
  sin_ = s * cosStep_ + cos_ * sinStep_;
  cos_ = cos_ * cosStep_ - s * sinStep_;
  next_ = n + 1;
  return code;
}

SignalSource openSignal(const SignalRequest& request, int dataBits) {
  const int B = dataBits;
  const std::int64_t highest = (std::int64_t{1} << (B - 1)) - 1;
  const Real A = request.amplitude;
  if (!(A > 0 && A <= 1)) {
    return failure(SignalError::Usage, "the amplitude must lie in (0, 1]");
  }
  if (request.samples < 0 || request.zeros < 0) {
    return failure(SignalError::Usage, "the numbers of samples and zeros cannot be negative");
  }
  if (request.samples > kMostSamples || request.zeros > kMostSamples) {
    return failure(SignalError::Usage,
                   "at most " + std::to_string(kMostSamples) + " samples and as many zeros");
  }
  const std::string& kind = request.signal;
  SignalSource s;
  s.samples = static_cast<std::size_t>(request.samples);
  s.full = A * static_cast<Real>(highest);
  s.amplitudeCode = roundHalfUp(s.full);
  if (kind == "impulse") {
    s.kind = SignalSource::Kind::Impulse;
  } else if (kind == "step") {
    s.kind = SignalSource::Kind::Step;
  } else if (kind.rfind("sine:", 0) == 0) {
    s.kind = SignalSource::Kind::Sine;
    if (!parseReal(kind.substr(5), s.frequency) || s.frequency < 0 || s.frequency > 1) {
      return failure(SignalError::Usage,
                     "sine:F needs a frequency F in [0, 1] (a fraction of the Nyquist frequency)");
    }
  } else if (kind.rfind("file:", 0) == 0 && kind.size() > 5) {
    const std::string path = kind.substr(5);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
      return failure(SignalError::NoInput, "cannot read the signal file " + path);
    s = readSignalFile(file, path, B);
    std::fclose(file);
    if (s.error != SignalError::None) return s;
  } else {
    return failure(SignalError::Usage,
                   "unknown signal " + quotedLine(kind) + " (impulse, step, sine:F or file:PATH)");
  }
  s.zeros = static_cast<std::size_t>(request.zeros);
  return s;
}

Signal makeSignal(const SignalRequest& request, int dataBits) {
  const SignalSource source = openSignal(request, dataBits);
  Signal s;
  s.error = source.error;
  s.message = source.message;
  if (source.error != SignalError::None) return s;
  s.codes.reserve(source.size());
  for (std::size_t n = 0; n < source.size(); ++n) s.codes.push_back(source[n]);
  s.zeros = source.zeros;
  return s;
}

}  // namespace iir::hw
