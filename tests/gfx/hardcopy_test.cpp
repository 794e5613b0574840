#include "gfx/hardcopy.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/plot_frame.hpp"

namespace iir::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Recorder {
  Bytes bytes;
  int writes = 0;
  int failAtWrite = -1;  // the write (0-based) that fails, −1 for none
  ByteSink sink() {
    return [this](std::span<const std::uint8_t> chunk) {
      if (writes++ == failAtWrite) return false;
      bytes.insert(bytes.end(), chunk.begin(), chunk.end());
      return true;
    };
  }
};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kStart = {0x1B, 0x33, 0x18};
const Bytes kEnd = {0x1B, 0x32};
const Bytes kBandEnd = {0x0A, ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                        ' ',  ' ', ' ', ' ', ' ', ' ', ' ', ' '};

TEST(Hardcopy, SmallScreenByteExact) {
  // 3 columns × 12 rows: bands at y = 0 and 8 (8 < 11); the second band's
  // rows 12..15 lie off the screen and stay 0.
  Canvas c(3, 12);
  c.putPixel(0, 0, kWhite);      // top of band 0: MSB
  c.putPixel(0, 7, kLightGrey);  // bottom of band 0: LSB
  c.putPixel(1, 3, kBlue);       // the page background never prints
  c.putPixel(1, 4, kBlack);
  c.putPixel(1, 5, kGreen);  // any other colour does
  c.putPixel(2, 8, kYellow);
  c.putPixel(2, 11, kYellow);
  Recorder rec;
  EXPECT_EQ(printHardcopy(c, rec.sink(), [] { return false; }), HardcopyResult::Complete);
  const Bytes expected = concat({kStart,
                                 {0x1B, 0x4C, 3, 0, 0x81, 0x04, 0x00},
                                 kBandEnd,
                                 {0x1B, 0x4C, 3, 0, 0x00, 0x00, 0x90},
                                 kBandEnd,
                                 kEnd});
  EXPECT_EQ(rec.bytes, expected);
}

TEST(Hardcopy, BandCountAndColumnsOfBothAdapters) {
  for (auto [adapter, bands] : {std::pair{Adapter::Vga, 60}, {Adapter::Ega, 44}}) {
    Canvas c(adapter);
    Recorder rec;
    int asked = 0;
    printHardcopy(c, rec.sink(), [&] {
      ++asked;
      return false;
    });
    EXPECT_EQ(asked, bands);
    ASSERT_EQ(rec.bytes.size(), 3u + bands * (4u + 640u + 16u) + 2u);
    // 640 columns: nL = 80h, nH = 2.
    EXPECT_EQ(Bytes(rec.bytes.begin() + 3, rec.bytes.begin() + 7), Bytes({0x1B, 0x4C, 0x80, 0x02}));
  }
}

TEST(Hardcopy, PrintsExactlyTheDrawingOfAFrame) {
  // Decoding the printout gives back "drawn or not" for every pixel.
  Canvas c(Adapter::Vga);
  drawFrequencyFrame(c, 0, 1, 80, "АЧХ ФИЛЬТРА", "H(jw), дБ", "w * Fн");
  c.moveTo(0, 10);
  c.lineTo(479, 300);
  finishPlot(c);
  Recorder rec;
  ASSERT_EQ(printHardcopy(c, rec.sink(), nullptr), HardcopyResult::Complete);
  std::size_t pos = kStart.size();
  int inkedPixels = 0;
  for (int top = 0; top < 479; top += 8) {
    pos += 4;
    for (int x = 0; x <= 639; ++x, ++pos) {
      for (int i = 0; i < 8 && top + i <= 479; ++i) {
        const std::uint8_t p = c.at(x, top + i);
        const bool printed = (rec.bytes[pos] & (0x80 >> i)) != 0;
        ASSERT_EQ(printed, p != kBlack && p != kBlue) << x << "," << top + i;
        inkedPixels += printed;
      }
    }
    pos += kBandEnd.size();
  }
  EXPECT_GT(inkedPixels, 1000);
  EXPECT_EQ(Bytes(rec.bytes.begin() + pos, rec.bytes.end()), kEnd);
}

TEST(Hardcopy, EscStopsBetweenBandsAndStillRestoresTheSpacing) {
  Canvas c(Adapter::Vga);
  Recorder rec;
  int asked = 0;
  // The key arrives during the third band: checked before the fourth.
  EXPECT_EQ(printHardcopy(c, rec.sink(), [&] { return ++asked == 4; }), HardcopyResult::Stopped);
  EXPECT_EQ(rec.bytes.size(), 3u + 3 * 660u + 2u);
  EXPECT_EQ(Bytes(rec.bytes.end() - 2, rec.bytes.end()), kEnd);

  // Esc before the first band: only the spacing commands.
  Recorder none;
  EXPECT_EQ(printHardcopy(c, none.sink(), [] { return true; }), HardcopyResult::Stopped);
  EXPECT_EQ(none.bytes, concat({kStart, kEnd}));
}

TEST(Hardcopy, AFailedWriteEndsAtOnce) {
  Canvas c(Adapter::Ega);
  for (int failing : {0, 5, 45}) {  // the start, a band, the closing bytes
    Recorder rec;
    rec.failAtWrite = failing;
    EXPECT_EQ(printHardcopy(c, rec.sink(), nullptr), HardcopyResult::WriteFailed) << failing;
    EXPECT_EQ(rec.writes, failing + 1);
  }
}

}  // namespace
}  // namespace iir::gfx
