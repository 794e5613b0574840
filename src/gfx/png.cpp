/*
 * Encodes a canvas as an indexed PNG in memory with libpng, and can save it to a file. libpng
 * writes through appendBytes into the vector that WriteState points at. It reports errors through
 * recordError, which stores the message and longjmps back to the setjmp in encodePng, where the
 * structs are freed and an empty result is returned. writePng encodes first, so no file is opened
 * when encoding fails.
 */
#include "gfx/png.hpp"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/palette.hpp"

namespace iir::gfx {

namespace {

// Passed to libpng both as the io pointer and as the error pointer; out points at encodePng's
// local vector.
struct WriteState {
  std::vector<std::uint8_t>* out;
  std::string message;
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  state->out->insert(state->out->end(), data, data + length);
}

void flushNothing(png_structp) {}

void recordError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  state->message = message;
  // png_longjmp does not return; control resumes at encodePng's setjmp with a nonzero value.
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

std::vector<std::uint8_t> encodePng(const Canvas& canvas, std::string* error) {
  // Everything with a destructor lives outside the setjmp/longjmp region.
  std::vector<std::uint8_t> out;
  WriteState state{&out, {}};
  std::array<png_color, kPalette.size()> palette{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    palette[i] = png_color{kPalette[i].r, kPalette[i].g, kPalette[i].b};
  }
  const std::uint8_t* pixels = canvas.pixels().data();
  const int width = canvas.width();
  const int height = canvas.height();

  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, recordError, ignoreWarning);
  if (png == nullptr) {
    if (error != nullptr) *error = "PNG encoding failed: out of memory";
    return {};
  }
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 when it is armed and nonzero after recordError jumps. A missing info struct
  // and any later libpng error share this cleanup.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error != nullptr) *error = "PNG encoding failed: " + state.message;
    return {};
  }
  png_set_write_fn(png, &state, appendBytes, flushNothing);
  // Sixteen colours fit in four bits per pixel; the canvas holds one index per
  // byte, which png_set_packing squeezes two to a byte.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  // Each canvas row holds one index per byte; packing squeezes them into 4 bits, so a 640-pixel
  // row of 640 bytes becomes 320 bytes in the file.
  png_set_packing(png);
  for (int y = 0; y < height; ++y) {
    // libpng copies each row before packing it; the canvas is not written.
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool writePng(const Canvas& canvas, const std::string& path, std::string* error) {
  const std::vector<std::uint8_t> bytes = encodePng(canvas, error);
  if (bytes.empty()) return false;
  auto fail = [&](int err) {
    if (error != nullptr) *error = "cannot write " + path + ": " + std::strerror(err);
    return false;
  };
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // errno is saved before fclose can overwrite it, so a short write still reports its own cause.
  const int writeErr = errno;
  // fclose flushes; a full disk often shows only here.
  if (std::fclose(file) != 0) return fail(errno);
  // A failed close is reported before a failed write, since it is checked first.
  if (!written) return fail(writeErr);
  return true;
}

}  // namespace iir::gfx
