// The batch plot command: PNG pages identical to the screen's, file names,
// and the exit codes of its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/plot_command.hpp"
#include "engine/design_filter.hpp"
#include "gfx/png.hpp"
#include "plots/response_plots.hpp"
#include "support/plot_batch.hpp"
#include "support/scratch_dir.hpp"

namespace iir::plots {
namespace {

namespace fs = std::filesystem;
using cli::kExitCantCreate;
using cli::kExitNoResponse;
using cli::pagePath;
using testing::BatchRun;
using testing::runPlot;

// Copies the file's text into bytes so it compares directly with encodePng's output.
std::vector<std::uint8_t> fileBytes(const fs::path& p) {
  const std::string bytes = ::iir::testing::slurp(p);
  return {bytes.begin(), bytes.end()};
}

// A PlotOutput that stores every page instead of showing it and reports a VGA adapter. The byte
// comparison with the batch PNG holds only if both draw the same pages.
class Collect : public PlotOutput {
 public:
  gfx::Adapter adapter() const override { return gfx::Adapter::Vga; }
  void startGraphics() override {}
  void endGraphics() override {}
  void showPage(const gfx::Canvas& page) override { pages.push_back(page); }
  void waitForKey(bool) override {}
  std::vector<gfx::Canvas> pages;
};

class PlotBatch : public testing::ScratchDirTest {
 protected:
  // Each test gets its own scratch folder, and path() names files inside it.
  PlotBatch() : ScratchDirTest("iir_plots_") {}
};

TEST_F(PlotBatch, TheDefaultMagnitudePageIsTheScreensPixelForPixel) {
  const BatchRun r = runPlot({"magnitude", "--png", path("mag.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  // On success the batch command prints the path of each file it wrote, one per line.
  EXPECT_EQ(r.out, path("mag.png") + "\n");

  // The same design as the dialog defaults: elliptic band-pass, the four default edges, Ap 0.1 and
  // Aa 45.
  auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                             Edges{0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
  Collect screen;
  plotMagnitude(record, {0, 1, 80, 1}, screen);
  ASSERT_EQ(screen.pages.size(), 1u);
  EXPECT_EQ(fileBytes(path("mag.png")), gfx::encodePng(screen.pages[0]));
}

TEST_F(PlotBatch, EveryPartialCascadeGetsItsOwnFile) {
  // --per-section writes one numbered file per partial cascade and no unnumbered file. The default
  // design gives five pages, so bp-6 must not exist.
  const BatchRun r = runPlot({"magnitude", "--per-section", "--png", path("bp.png")});
  ASSERT_EQ(r.code, 0) << r.err;
  for (int p = 1; p <= 5; ++p) EXPECT_TRUE(fs::exists(path("bp-" + std::to_string(p) + ".png")));
  EXPECT_FALSE(fs::exists(path("bp-6.png")));
  EXPECT_FALSE(fs::exists(path("bp.png")));
}

TEST_F(PlotBatch, TimeResponsesAndTheirRefusals) {
  EXPECT_EQ(runPlot({"step", "--png", path("s.png")}).code, 0);
  EXPECT_TRUE(fs::exists(path("s.png")));

  // A one-bit word length is refused with kExitNoResponse and writes no file.
  const BatchRun shortWord = runPlot({"impulse", "--word-length", "1", "--png", path("i.png")});
  EXPECT_EQ(shortWord.code, kExitNoResponse);
  EXPECT_EQ(shortWord.err,
            "iirdesign plot: Разрядность недостаточна для реализации фильтра: at W = 1 bits a "
            "quantised section passes nothing, so the response never changes\n");
  EXPECT_FALSE(fs::exists(path("i.png")));
}

TEST_F(PlotBatch, RefusesContradictionsAndBadUsage) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  // maxf 2.5 is refused for the default elliptic design but accepted with Butterworth, as in the
  // plot range dialog.
  const Case cases[] = {
      {{"magnitude", "--maxy", "200"}, 2},
      {{"magnitude", "--minf", "1", "--maxf", "1"}, 2},
      {{"magnitude", "--maxf", "2.5"}, 2},
      {{"magnitude", "--maxf", "2.5", "--approx", "butterworth"}, 0},
      // The range matters to the plots over frequency only, maxy to the magnitude.
      {{"step", "--maxy", "60"}, 64},
      {{"impulse", "--per-section"}, 64},
      {{"pole-zero", "--minf", "0.1"}, 64},
      {{"phase", "--maxy", "60"}, 64},
      {{"phase", "--maxf", "0.5"}, 0},
      {{"magnitude", "--fp1", "0.1"}, 2},
      {{"magnitude", "--type", "lowpass"}, 64},
      {{"magnitude", "--type", "lowpass", "--fa", "0.4", "--fp", "0.3", "--ap", "1"}, 0},
      {{"magnitude", "--maxy", "abc"}, 64},
      {{"magnitude", "--word-length", "0"}, 64},
      {{"nyquist"}, 64},
      {{"magnitude", "--type", "bandpass", "--fa", "0.1"}, 64},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Every case gets a --png target, so only the listed options decide the exit code.
    args.insert(args.end(), {"--png", path("x.png")});
    const BatchRun r = runPlot(args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, c.code) << joined << r.err;
  }
  EXPECT_EQ(runPlot({"magnitude"}).code, 64);  // --png or --csv is required
}

TEST_F(PlotBatch, AnUnwritableFileIsReported) {
  // A plain file where a folder must go makes creating plain/dir fail.
  std::ofstream(path("plain")) << "a file, not a folder";
  const BatchRun r = runPlot({"magnitude", "--png", path("plain/dir/x.png")});
  EXPECT_EQ(r.code, kExitCantCreate);
  EXPECT_NE(r.err.find("plain/dir"), std::string::npos) << r.err;
  // Missing folders on the way are created, as for every command.
  EXPECT_EQ(runPlot({"magnitude", "--png", path("missing/dir/x.png")}).code, cli::kExitOk);
  EXPECT_TRUE(fs::exists(path("missing/dir/x.png")));
}

// A page number is added only when there are two or more pages. It goes before the extension as
// "-N", and ".png" is appended when the path has none: "dir/a" page 3 of 5 becomes "dir/a-3.png".
TEST(PagePath, NumbersThePagesOnlyWhenThereAreSeveral) {
  EXPECT_EQ(pagePath("a.png", 1, 1), "a.png");
  EXPECT_EQ(pagePath("a", 1, 1), "a");
  EXPECT_EQ(pagePath("a.png", 2, 5), "a-2.png");
  EXPECT_EQ(pagePath("dir/a", 3, 5), "dir/a-3.png");
}

}  // namespace
}  // namespace iir::plots
