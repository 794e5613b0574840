#include "gfx/png.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/palette.hpp"

namespace iir::gfx {

std::vector<std::uint8_t> encodePng(const Canvas& canvas, std::string* error) {
  // libpng's simplified writer packs a colour-mapped image of at most 16
  // entries into 4-bit indices by itself.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = kPalette.size();

  std::array<std::uint8_t, 3 * kPalette.size()> colormap{};
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    colormap[3 * i] = kPalette[i].r;
    colormap[3 * i + 1] = kPalette[i].g;
    colormap[3 * i + 2] = kPalette[i].b;
  }
  const void* pixels = canvas.pixels().data();

  png_alloc_size_t size = 0;
  std::vector<std::uint8_t> out;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap.data()) != 0) {
    out.resize(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap.data()) != 0) {
      out.resize(size);
      return out;
    }
  }
  if (error != nullptr) *error = std::string("PNG encoding failed: ") + image.message;
  png_image_free(&image);
  return {};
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
  const int writeErr = errno;
  // fclose flushes; a full disk often shows only here.
  if (std::fclose(file) != 0) return fail(errno);
  if (!written) return fail(writeErr);
  return true;
}

}  // namespace iir::gfx
