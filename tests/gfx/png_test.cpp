#include "gfx/png.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gfx/palette.hpp"
#include "gfx/plot_frame.hpp"
#include "support/files.hpp"

namespace iir::gfx {
namespace {

struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colourType = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indices;  // one per pixel, unpacked
};

struct Reader {
  const std::vector<std::uint8_t>* data;
  std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->pos + length > r->data->size()) png_error(png, "read past the end");
  std::copy_n(r->data->begin() + static_cast<long>(r->pos), length, out);
  r->pos += length;
}

// Reads the PNG with libpng's own low-level reader, without any transformation
// but the unpacking of sub-byte indices, so the stored format is what we see.
bool decode(const std::vector<std::uint8_t>& bytes, Decoded& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{&bytes, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &palette, &count) != 0) {
    for (int i = 0; i < count; ++i)
      out.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < out.height; ++y) {
    out.indices.insert(out.indices.end(), rows[y], rows[y] + out.width);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(Png, RoundTripKeepsEveryPixelAndThePalette) {
  Canvas c(Adapter::Vga);
  drawTimeFrame(c, -1, 1, 239, "ПЕРЕХОДНАЯ ХАРАКТЕРИСТИКА ФИЛЬТРА");
  finishPlot(c);
  for (int k = 0; k < 16; ++k) c.putPixel(k, 0, static_cast<std::uint8_t>(k));  // all colours
  const std::vector<std::uint8_t> bytes = encodePng(c);
  ASSERT_FALSE(bytes.empty());
  Decoded d;
  ASSERT_TRUE(decode(bytes, d));
  EXPECT_EQ(d.width, 640u);
  EXPECT_EQ(d.height, 480u);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  // The stored depth, from the IHDR chunk (the reader reports it unpacked):
  // signature 8, chunk length 4, "IHDR" 4, width 4, height 4, then the depth.
  ASSERT_GT(bytes.size(), 25u);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(bytes[24], 4);
  EXPECT_EQ(d.palette, std::vector<Rgb>(kPalette.begin(), kPalette.end()));
  EXPECT_EQ(d.indices, c.pixels());
}

TEST(Png, WritesAFileAndReportsAFailureWithItsReason) {
  const ::iir::testing::ScratchFolder dir("iir_gfx_png_");
  const std::string path = (dir / "ega.png").string();
  Canvas c(Adapter::Ega);
  std::string error;
  ASSERT_TRUE(writePng(c, path, &error)) << error;
  const std::string file = ::iir::testing::slurp(path);
  const std::vector<std::uint8_t> back(file.begin(), file.end());
  EXPECT_EQ(back, encodePng(c));
  Decoded d;
  ASSERT_TRUE(decode(back, d));
  EXPECT_EQ(d.height, 350u);

  // A folder that does not exist: the failure names the path and the cause.
  EXPECT_FALSE(writePng(c, (dir / "missing" / "x.png").string(), &error));
  EXPECT_NE(error.find("missing/x.png"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace iir::gfx
