#include "report_text/cp866.hpp"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace iir::text {
namespace {

static_assert(std::endian::native == std::endian::little,
              "char32_t text is handed to iconv as UTF-32LE");

// One iconv conversion descriptor, closed on scope exit.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input. A sequence the target cannot represent, or an
  // invalid one, is skipped by `skip` bytes and `replacement` is written in
  // its place, so one bad character never loses the rest of a line.
  std::string run(const char* in, std::size_t inLeft, std::size_t skip,
                  std::string_view replacement) {
    std::string out;
    char buffer[256];
    auto* src = const_cast<char*>(in);
    while (inLeft > 0) {
      char* dst = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t done = iconv(cd_, &src, &inLeft, &dst, &outLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (done != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end).
      std::size_t step = skip < inLeft ? skip : inLeft;
      src += step;
      inLeft -= step;
      out.append(replacement);
    }
    char* dst = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &dst, &outLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

std::string fromUtf32(const char* target, std::u32string_view text, std::string_view replacement) {
  Converter converter(target, "UTF-32LE");
  return converter.run(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t),
                       sizeof(char32_t), replacement);
}

}  // namespace

std::string toCp866(std::u32string_view text) { return fromUtf32("CP866", text, "?"); }

std::string toUtf8(std::u32string_view text) { return fromUtf32("UTF-8", text, "\xEF\xBF\xBD"); }

std::u32string fromUtf8(std::string_view bytes) {
  Converter converter("UTF-32LE", "UTF-8");
  const char32_t kReplacement = U'\uFFFD';
  std::string raw = converter.run(
      bytes.data(), bytes.size(), 1,
      std::string_view(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement));
  std::u32string text(raw.size() / sizeof(char32_t), U'\0');
  std::memcpy(text.data(), raw.data(), text.size() * sizeof(char32_t));
  return text;
}

}  // namespace iir::text
