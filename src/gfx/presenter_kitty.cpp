/*
 * Encodes a canvas for the kitty graphics protocol: the page goes through encodePng, is turned
 * into base64 here, and the text is cut into APC escapes. encodeKitty returns an empty string when
 * PNG encoding yields no bytes.
 */
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/png.hpp"
#include "gfx/presenter.hpp"

namespace iir::gfx {
namespace {

std::string base64(std::span<const std::uint8_t> data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each three input bytes become four characters, rounded up: 5 bytes reserve (5 + 2) / 3 * 4 =
  // 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // A tail of one byte gives two characters and "==", a tail of two bytes three characters and
  // "=".
  if (i < data.size()) {
    const bool two = i + 1 < data.size();
    const std::uint32_t v = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string encodeKitty(const Canvas& canvas, int cols, int rows) {
  const std::vector<std::uint8_t> png = encodePng(canvas);
  if (png.empty()) return {};
  const std::string payload = base64(png);
  // The protocol caps one escape's payload at 4096 bytes; m=1 says more
  // follow. Only the first chunk carries the keys: transmit and display
  // (a=T) PNG data (f=100) without answering (q=2).
  constexpr std::size_t kChunk = 4096;
  std::string out;
  // A 9000-character payload gives chunks at 0, 4096 and 8192; the first two carry m=1 and the
  // last m=0.
  for (std::size_t pos = 0; pos < payload.size(); pos += kChunk) {
    const bool more = pos + kChunk < payload.size();
    out += "\x1b_G";
    if (pos == 0) {
      out += "a=T,f=100,q=2";
      // Cell size is sent only when both counts are positive.
      if (cols > 0 && rows > 0) out += ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows);
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    // append stops at the payload's end, so the last chunk may be shorter.
    out.append(payload, pos, kChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace iir::gfx
