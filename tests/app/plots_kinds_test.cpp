// The phase, group-delay and pole-zero plots against independent
// computations (the whole transfer function multiplied out and evaluated
// directly, closed forms of single sections, the polynomials at the roots
// found), and the batch command's CSV and PNG files read back.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/plot_command.hpp"
#include "design/numeric.hpp"
#include "engine/design_filter.hpp"
#include "gfx/palette.hpp"
#include "gfx/plot_frame.hpp"
#include "plots/cascade_polynomials.hpp"
#include "plots/group_delay_plot.hpp"
#include "plots/phase_plot.hpp"
#include "plots/pole_zero_plot.hpp"
#include "plots/response_plots.hpp"
#include "realise/realise.hpp"
#include "support/files.hpp"
#include "support/plot_batch.hpp"
#include "support/scratch_dir.hpp"

namespace iir::plots {
namespace {

namespace fs = std::filesystem;
using cli::kExitCantCreate;
using cli::kExitNoResponse;
using testing::BatchRun;
using testing::runPlot;
using Cx = std::complex<Real>;

struct Design {
  const char* name;
  Approximation approximation;
  FilterType type;
  Edges edges;  // Fa1, Fa2, Fp1, Fp2
  Real ap;
  Real aa;
  int wordLength;
  bool zerosOnlyAtTheEnds;  // no zero of transmission inside (0, 1)
};

const Design kDesigns[] = {
    {"EllipticBandPass63",
     Approximation::Elliptic,
     FilterType::BandPass,
     {0.2L, 0.8L, 0.3L, 0.7L},
     0.1L,
     45,
     63,
     false},
    {"EllipticBandPass12",
     Approximation::Elliptic,
     FilterType::BandPass,
     {0.2L, 0.8L, 0.3L, 0.7L},
     0.1L,
     45,
     12,
     false},
    {"ChebyshevLowPass",
     Approximation::Chebyshev,
     FilterType::LowPass,
     {0.4L, 0, 0.3L, 0},
     1,
     40,
     63,
     true},
    // Odd order: the last section is first order.
    {"ButterworthHighPassOdd",
     Approximation::Butterworth,
     FilterType::HighPass,
     {0.3L, 0, 0.4L, 0},
     1,
     30,
     63,
     true},
    // A short word moves the zeros at 1 apart, onto the circle near it.
    {"ButterworthHighPassOdd16",
     Approximation::Butterworth,
     FilterType::HighPass,
     {0.3L, 0, 0.4L, 0},
     1,
     30,
     16,
     false},
    // Every zero of a Chebyshev band-stop lies at the notch: one zero of
    // multiplicity six on the circle.
    {"ChebyshevBandStopMultipleZero",
     Approximation::Chebyshev,
     FilterType::BandStop,
     {0.3L, 0.6L, 0.2L, 0.7L},
     1,
     40,
     63,
     false},
};

FilterRecord designed(const Design& d) {
  auto record = designFilter(d.approximation, d.type, d.edges, d.ap, d.aa);
  record = quantised(record, d.wordLength);
  return record;
}

// The section's numerator and denominator as the hardware realises them, in
// powers of z⁻¹: (a0, a1, a2)/(1, b1, b2), or (a1, a2)/(1, b2) for a
// first-order section (b0 = 0).
std::pair<std::vector<Real>, std::vector<Real>> hardwareSection(const Sextet& s) {
  if (s[kDen2] == 1) return {{s[kNum2], s[kNum1], s[kNum0]}, {1, s[kDen1], s[kDen0]}};
  return {{s[kNum1], s[kNum0]}, {1, s[kDen0]}};
}

std::vector<Real> multiply(const std::vector<Real>& a, const std::vector<Real>& b) {
  std::vector<Real> c(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

// The whole cascade multiplied out into one numerator and one denominator.
struct TransferFunction {
  std::vector<Real> num{1};
  std::vector<Real> den{1};

  explicit TransferFunction(const FilterRecord& r) {
    for (int i = 0; i <= r.lastSection; ++i) {
      auto [n, d] = hardwareSection(r.quantised[static_cast<std::size_t>(i)]);
      num = multiply(num, n);
      den = multiply(den, d);
    }
  }

  static Cx horner(const std::vector<Real>& c, Cx zInv) {
    Cx v = 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) v = v * zInv + *it;
    return v;
  }
  Cx at(Real w) const {
    const Cx zInv = std::polar<Real>(1, -w);
    return horner(num, zInv) / horner(den, zInv);
  }

  // Condition of the direct evaluation at w: Σ|c_k| over |Σ c_k·e^(−jkw)|
  // for numerator and denominator. Multiplied out, a root of high
  // multiplicity (the n-fold zero at −1 of a low-pass filter) is known only
  // to this many units in the last place near it.
  Real condition(Real w) const {
    auto one = [&](const std::vector<Real>& c) {
      Real sum = 0;
      for (Real k : c) sum += std::fabs(k);
      return sum / std::abs(horner(c, std::polar<Real>(1, -w)));
    };
    return one(num) + one(den);
  }
};

Real wrap(Real d) { return d - 2 * kPi * std::nearbyint(d / (2 * kPi)); }

constexpr int kVgaWidth = 479;

class EveryDesign : public ::testing::TestWithParam<Design> {};

TEST_P(EveryDesign, GroupDelayIsTheDerivativeOfTheWholeFiltersPhase) {
  auto record = designed(GetParam());
  const TransferFunction H(record);
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  const FrequencyCurve delay =
      groupDelayCurve(cascadePolynomials(record.quantised, record.lastSection), grid);
  ASSERT_EQ(delay.value.size(), grid.size());

  Real peak = 0;
  for (std::size_t p = 0; p < grid.size(); ++p)
    peak = std::fmax(peak, std::abs(H.at(grid[p] * kPi)));
  int compared = 0;
  const Real h = 1e-7L;
  for (std::size_t p = 1; p + 1 < grid.size(); ++p) {
    const Real w = grid[p] * kPi;
    // Central difference of the phase; a zero of transmission within ±h
    // would put its π jump into the difference.
    if (std::abs(H.at(w)) < 1e-4L * peak) continue;
    const Real numeric = -wrap(std::arg(H.at(w + h)) - std::arg(H.at(w - h))) / (2 * h);
    ASSERT_FALSE(std::isnan(delay.value[p])) << "f = " << grid[p];
    EXPECT_NEAR(delay.value[p], numeric, 1e-6L * std::fmax(1, std::fabs(numeric)))
        << "f = " << grid[p];
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST_P(EveryDesign, PhaseIsTheWholeFiltersArgumentUnwrapped) {
  auto record = designed(GetParam());
  const TransferFunction H(record);
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  const FrequencyCurve phase =
      phaseCurve(cascadePolynomials(record.quantised, record.lastSection), grid);
  ASSERT_EQ(phase.value.size(), grid.size());

  int defined = 0;
  bool first = true;
  Real unwrapped = 0, previous = 0, anchorTolerance = 0, previousPhase = 0;
  for (std::size_t p = 0; p < grid.size(); ++p) {
    if (std::isnan(phase.value[p])) continue;
    ++defined;
    const Real direct = std::arg(H.at(grid[p] * kPi));
    // The principal value always agrees, as closely as the direct
    // evaluation itself is known.
    const Real tolerance = 1e-12L + 1e-17L * H.condition(grid[p] * kPi);
    EXPECT_NEAR(wrap(phase.value[p] - direct), 0, tolerance) << "f = " << grid[p];
    if (first) {
      EXPECT_GT(phase.value[p], -kPi);
      EXPECT_LE(phase.value[p], kPi);
      unwrapped = phase.value[p];
    } else if (!GetParam().zerosOnlyAtTheEnds) {
      // A zero on the circle between two points turns the phase by π, a
      // multiple one by mπ; its whole turns are left out, so no step between
      // neighbours exceeds π, and a jump left is always the same way.
      const Real step = phase.value[p] - previousPhase;
      EXPECT_LE(std::fabs(step), kPi + 1e-9L) << "f = " << grid[p];
      if (std::fabs(step) > kPi / 2) {
        EXPECT_GT(step, kPi / 2) << "f = " << grid[p];
      }
    } else {
      // Without zeros of transmission inside the band the phase is smooth,
      // and unwrapping the direct values point by point gives the same curve.
      EXPECT_LT(std::fabs(phase.value[p] - previousPhase), kPi / 2) << "f = " << grid[p];
      // Near a multiple zero the direct value is noise; the direct curve is
      // then taken up again from ours once it can be trusted.
      unwrapped += wrap(direct - previous);
      if (tolerance > 1e-6L) {
        unwrapped = phase.value[p];
        anchorTolerance = tolerance;
      }
      EXPECT_NEAR(phase.value[p], unwrapped, tolerance + anchorTolerance) << "f = " << grid[p];
    }
    previous = direct;
    previousPhase = phase.value[p];
    first = false;
  }
  EXPECT_GE(defined, static_cast<int>(grid.size()) - 2);  // only the ends may sit on a zero
}

TEST_P(EveryDesign, RootsAreRootsOfTheirSections) {
  auto record = designed(GetParam());
  for (const auto* table : {&record.quantised, &record.sections}) {
    const std::vector<CascadeRoot> roots =
        cascadeRoots(cascadePolynomials(*table, record.lastSection));
    std::vector<int> poles(static_cast<std::size_t>(record.lastSection) + 1, 0);
    for (const CascadeRoot& r : roots) {
      ASSERT_GE(r.section, 0);
      ASSERT_LE(r.section, record.lastSection);
      auto [n, d] = hardwareSection((*table)[static_cast<std::size_t>(r.section)]);
      const std::vector<Real>& c = r.kind == RootKind::Zero ? n : d;
      // c0 + c1·z⁻¹ + … = 0  ⇔  c0·z^m + c1·z^(m−1) + … = 0.
      const Cx z(r.z.re, r.z.im);
      Cx value = 0;
      Real size = 0;
      for (Real k : c) {
        value = value * z + k;
        size = size * std::abs(z) + std::fabs(k);
      }
      EXPECT_LE(std::abs(value), 1e-15L * size) << "section " << r.section;
      if (r.kind == RootKind::Pole) ++poles[static_cast<std::size_t>(r.section)];
    }
    for (int i = 0; i <= record.lastSection; ++i) {
      const bool firstOrder = (*table)[static_cast<std::size_t>(i)][kDen2] != 1;
      EXPECT_EQ(poles[static_cast<std::size_t>(i)], firstOrder ? 1 : 2) << "section " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, EveryDesign, ::testing::ValuesIn(kDesigns),
                         [](const auto& info) { return std::string(info.param.name); });

// One section given by hand, as the response table holds it.
std::vector<SectionPolynomials> oneSection(Real a0, Real a1, Real a2, Real b0, Real b1, Real b2) {
  std::array<Sextet, kSectionSlots> table{};
  table[0] = {a2, a1, a0, b2, b1, b0};
  return cascadePolynomials(table, 0);
}

TEST(SingleSections, MatchTheirClosedForms) {
  const auto grid = frequencyGrid(0, 1, kVgaWidth);
  struct Case {
    const char* what;
    std::vector<SectionPolynomials> section;
    std::function<Real(Real)> phase;
    std::function<Real(Real)> delay;
  };
  // 1/(1 − a·z⁻¹) in the first-order form (b0 = 0, a0 = 0).
  const Real a = 0.5L;
  // A pole pair r·e^(±jθ): 1/(1 − 2r·cos θ·z⁻¹ + r²·z⁻²); each pole adds
  // (r·cos(w − θ) − r²)/(1 − 2r·cos(w − θ) + r²) to the delay.
  const Real r = 0.9L, theta = 1.0L;
  auto poleDelay = [](Real rr, Real wd) {
    return (rr * std::cos(wd) - rr * rr) / (1 - 2 * rr * std::cos(wd) + rr * rr);
  };
  auto polePhase = [](Real rr, Real wd) {
    return -std::atan2(rr * std::sin(wd), 1 - rr * std::cos(wd));
  };
  const Case cases[] = {
      {"two samples' delay", oneSection(0, 0, 1, 1, 0, 0), [](Real w) { return -2 * w; },
       [](Real) { return 2.0L; }},
      {"first-order pole", oneSection(0, 1, 0, 0, 1, -a), [&](Real w) { return polePhase(a, w); },
       [&](Real w) { return poleDelay(a, w); }},
      {"resonator", oneSection(1, 0, 0, 1, -2 * r * std::cos(theta), r * r),
       [&](Real w) { return polePhase(r, w - theta) + polePhase(r, w + theta); },
       [&](Real w) { return poleDelay(r, w - theta) + poleDelay(r, w + theta); }},
      // Poles so close to the circle that the phase turns by nearly 2π within
      // a fraction of one step of the grid.
      {"narrow resonator",
       oneSection(1, 0, 0, 1, -2 * 0.9999L * std::cos(theta), 0.9999L * 0.9999L),
       [&](Real w) { return polePhase(0.9999L, w - theta) + polePhase(0.9999L, w + theta); },
       [&](Real w) { return poleDelay(0.9999L, w - theta) + poleDelay(0.9999L, w + theta); }},
      // 1 − 2·z⁻¹: a zero outside the circle, whose phase falls from π by
      // π + ... as 1 − 2·e^(−jw) = −2·e^(−jw)·(1 − e^(jw)/2).
      {"maximum-phase zero", oneSection(1, -2, 0, 1, 0, 0),
       [](Real w) { return kPi - w - std::atan2(0.5L * std::sin(w), 1 - 0.5L * std::cos(w)); },
       [](Real w) { return 1 + (0.5L * std::cos(w) - 0.25L) / (1.25L - std::cos(w)); }},
      // (1 + z⁻¹)/2 over 1: a zero on the unit circle at the Nyquist frequency,
      // linear phase, half a sample's delay, also at the zero itself.
      {"first-order zero at -1", oneSection(0, 0.5L, 0.5L, 0, 1, 0), [](Real w) { return -w / 2; },
       [](Real) { return 0.5L; }},
  };
  for (const Case& c : cases) {
    const FrequencyCurve phase = phaseCurve(c.section, grid);
    const FrequencyCurve delay = groupDelayCurve(c.section, grid);
    for (std::size_t p = 0; p < grid.size(); ++p) {
      const Real w = grid[p] * kPi;
      EXPECT_NEAR(delay.value[p], c.delay(w), 1e-12L * std::fmax(1, std::fabs(c.delay(w))))
          << c.what << " f = " << grid[p];
      // The zero at −1 leaves the phase undefined on the last point only.
      if (std::isnan(phase.value[p]) && p + 1 == grid.size() && c.delay(w) == 0.5L) continue;
      EXPECT_NEAR(phase.value[p], c.phase(w), 1e-12L) << c.what << " f = " << grid[p];
    }
  }
}

TEST(PolynomialRoots, CoverEveryDegreeAndStayAccurate) {
  struct Case {
    Polynomial c;
    std::vector<Root> roots;
  };
  const Case cases[] = {
      {{1, -3, 2}, {{2, 0}, {1, 0}}},
      {{1, 0, 1}, {{0, 1}, {0, -1}}},
      {{1, 2, 1}, {{-1, 0}, {-1, 0}}},
      {{4, 0, 0}, {{0, 0}, {0, 0}}},
      {{0, 2, -1}, {{0.5L, 0}}},  // the other root lies at infinity
      {{0, 0, 3}, {}},
      {{0, 0, 0}, {}},
      // Far apart: the small root must not be the difference of two large terms.
      {{1, -1e8L, 1}, {{1e8L, 0}, {1e-8L, 0}}},
  };
  for (const Case& c : cases) {
    const std::vector<Root> roots = polynomialRoots(c.c);
    ASSERT_EQ(roots.size(), c.roots.size()) << c.c[0] << " " << c.c[1] << " " << c.c[2];
    for (std::size_t i = 0; i < roots.size(); ++i) {
      const Real scale = std::fmax(1e-300L, std::hypot(c.roots[i].re, c.roots[i].im));
      EXPECT_NEAR(roots[i].re, c.roots[i].re, 1e-15L * std::fmax(1, scale));
      EXPECT_NEAR(roots[i].im, c.roots[i].im, 1e-15L * std::fmax(1, scale));
      if (c.roots[i].re == 1e-8L) {
        EXPECT_NEAR(roots[i].re / 1e-8L, 1, 1e-15L);
      }
    }
  }
}

TEST(PoleZero, AShortWordMovesTheRootsAndALongOneDoesNot) {
  auto drift = [](int W) {
    auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                               Edges{0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
    record = quantised(record, W);
    const auto q = cascadeRoots(cascadePolynomials(record.quantised, record.lastSection));
    const auto e = cascadeRoots(cascadePolynomials(record.sections, record.lastSection));
    EXPECT_EQ(q.size(), e.size());
    Real most = 0;
    for (std::size_t i = 0; i < q.size() && i < e.size(); ++i)
      most = std::fmax(most, std::hypot(q[i].z.re - e[i].z.re, q[i].z.im - e[i].z.im));
    return most;
  };
  EXPECT_LT(drift(63), 1e-9L);
  EXPECT_GT(drift(10), 1e-3L);
}

TEST(PoleZero, TheScaleKeepsTheCircleAndTheFarthestRoot) {
  const Real aspect = 479.0L / 359;
  auto at = [](Real re, Real im) { return CascadeRoot{RootKind::Pole, 0, {re, im}}; };
  EXPECT_EQ(poleZeroRadius({}, aspect), 1.25L);
  EXPECT_EQ(poleZeroRadius({at(0, 1.19L)}, aspect), 1.25L);
  EXPECT_EQ(poleZeroRadius({at(0, 1.3L)}, aspect), 1.5L);
  EXPECT_EQ(poleZeroRadius({at(-1.5L, 0)}, aspect), 1.25L);  // the real axis is the wider
  EXPECT_EQ(poleZeroRadius({at(1e12L, 0)}, aspect), 5);
}

// ---- The batch command: CSV and PNG files read back ----

struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool wellFormed = true;  // every line ends in LF and has the header's width
};

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

Csv readCsv(const fs::path& path) {
  const std::string text = testing::slurp(path);
  Csv csv;
  if (text.empty() || text.back() != '\n') csv.wellFormed = false;
  std::istringstream lines(text);
  std::string line;
  bool header = true;
  while (std::getline(lines, line)) {
    if (line.find('\r') != std::string::npos) csv.wellFormed = false;
    if (header) {
      csv.header = fields(line);
      header = false;
    } else {
      csv.rows.push_back(fields(line));
      if (csv.rows.back().size() != csv.header.size()) csv.wellFormed = false;
    }
  }
  return csv;
}

// A field read as a number in full ("nan" and "inf" included).
Real number(const std::string& field) {
  char* end = nullptr;
  const Real v = std::strtold(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0') << "'" << field << "'";
  return v;
}

struct Image {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<std::uint8_t> rgb;
  gfx::Rgb at(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Decoded by libpng into plain RGB, whatever the file stores.
Image readPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) return out;
  out.width = image.width;
  out.height = image.height;
  return out;
}

// Pixels of a palette colour in a rectangle (inclusive).
int count(const Image& im, std::uint8_t colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += im.at(x, y) == gfx::kPalette[colour];
  return n;
}

class PlotKinds : public testing::ScratchDirTest {
 protected:
  PlotKinds() : ScratchDirTest("iir_kinds_") {}
  const gfx::FrameGeometry g_ = gfx::frameGeometry(639, 479);
};

TEST_F(PlotKinds, EveryKindWritesItsPointsAsCsv) {
  struct Case {
    const char* kind;
    std::vector<std::string> header;
    std::size_t rows;
  };
  const Case cases[] = {
      {"magnitude", {"frequency", "attenuation_db"}, 480},
      {"step", {"n", "y"}, 240},
      {"impulse", {"n", "y"}, 240},
      {"phase", {"frequency", "phase_rad"}, 480},
      {"group-delay", {"frequency", "group_delay_samples"}, 480},
      // Five biquads: ten zeros and ten poles, quantised and not.
      {"pole-zero", {"kind", "section", "real", "imaginary"}, 40},
  };
  for (const Case& c : cases) {
    const std::string file = path(std::string(c.kind) + ".csv");
    const BatchRun r = runPlot({c.kind, "--csv", file});
    ASSERT_EQ(r.code, 0) << c.kind << ": " << r.err;
    EXPECT_EQ(r.out, file + "\n");
    EXPECT_FALSE(fs::exists(path(std::string(c.kind) + ".png")));
    const Csv csv = readCsv(file);
    EXPECT_TRUE(csv.wellFormed) << c.kind;
    EXPECT_EQ(csv.header, c.header) << c.kind;
    EXPECT_EQ(csv.rows.size(), c.rows) << c.kind;
    for (const auto& row : csv.rows) {
      for (std::size_t f = 0; f < row.size(); ++f) {
        if (c.header[f] == "kind") continue;
        number(row[f]);
      }
    }
  }
}

TEST_F(PlotKinds, TheMagnitudeCsvHoldsThePlottedPoints) {
  ASSERT_EQ(runPlot({"magnitude", "--maxy", "60", "--csv", path("m.csv")}).code, 0);
  const Csv csv = readCsv(path("m.csv"));
  auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                             Edges{0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
  const auto pages = computeMagnitudePages(record, {0, 1, 60, 1}, g_.pw, g_.ph);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(csv.rows.size(), pages[0].rows.size());
  int exact = 0;
  for (std::size_t p = 0; p < csv.rows.size(); ++p) {
    EXPECT_NEAR(number(csv.rows[p][0]), static_cast<Real>(p) / g_.pw, 1e-15L);
    // dB to rows as the plot converts them, clipped just outside the area.
    const Real v = number(csv.rows[p][1]) * g_.ph / 60;
    const int row = v < -1 ? -1 : v > g_.ph ? g_.ph + 1 : static_cast<int>(std::nearbyint(v));
    EXPECT_LE(std::abs(row - pages[0].rows[p]), 1) << p;
    exact += row == pages[0].rows[p];
  }
  // log10 and ln round differently only on the rare half-row tie.
  EXPECT_GE(exact, 475);
}

TEST_F(PlotKinds, PerSectionPagesGetOneCsvEach) {
  ASSERT_EQ(runPlot({"magnitude", "--per-section", "--csv", path("bp.csv")}).code, 0);
  for (int p = 1; p <= 5; ++p) EXPECT_TRUE(fs::exists(path("bp-" + std::to_string(p) + ".csv")));
  EXPECT_FALSE(fs::exists(path("bp-6.csv")));
  ASSERT_EQ(runPlot({"magnitude", "--csv", path("whole.csv")}).code, 0);
  EXPECT_EQ(readCsv(path("bp-5.csv")).rows, readCsv(path("whole.csv")).rows);
  EXPECT_NE(readCsv(path("bp-1.csv")).rows, readCsv(path("whole.csv")).rows);
}

TEST_F(PlotKinds, TheImpulseCsvStartsWithTheProductOfTheLeadingCoefficients) {
  ASSERT_EQ(runPlot({"impulse", "--csv", path("i.csv")}).code, 0);
  const Csv csv = readCsv(path("i.csv"));
  auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                             Edges{0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
  Real y0 = 1;
  for (int i = 0; i <= record.lastSection; ++i) y0 *= record.quantised[i][kNum2];
  ASSERT_EQ(csv.rows.size(), 240u);
  EXPECT_EQ(csv.rows[0][0], "0");
  EXPECT_EQ(csv.rows[239][0], "239");
  EXPECT_NEAR(number(csv.rows[0][1]), y0, 1e-15L * std::fabs(y0));
}

TEST_F(PlotKinds, ThePhaseCsvHoldsTheComputedCurveOverTheChosenRange) {
  ASSERT_EQ(runPlot({"phase", "--word-length", "14", "--minf", "0.25", "--maxf", "0.75", "--csv",
                     path("p.csv")})
                .code,
            0);
  auto record = designFilter(Approximation::Elliptic, FilterType::BandPass,
                             Edges{0.2L, 0.8L, 0.3L, 0.7L}, 0.1L, 45);
  record = quantised(record, 14);
  const FrequencyCurve curve = phaseCurve(cascadePolynomials(record.quantised, record.lastSection),
                                          frequencyGrid(0.25L, 0.75L, g_.pw));
  const Csv csv = readCsv(path("p.csv"));
  ASSERT_EQ(csv.rows.size(), curve.value.size());
  EXPECT_EQ(number(csv.rows.front()[0]), 0.25L);
  EXPECT_EQ(number(csv.rows.back()[0]), 0.75L);
  for (std::size_t p = 0; p < csv.rows.size(); ++p) {
    // 21 digits carry the extended value exactly.
    EXPECT_EQ(number(csv.rows[p][1]), curve.value[p]) << p;
  }
}

TEST_F(PlotKinds, PagesShowTheirCurveAndTitleInTheFramesColours) {
  for (const char* kind : {"phase", "group-delay"}) {
    const std::string file = path(std::string(kind) + ".png");
    ASSERT_EQ(runPlot({kind, "--png", file}).code, 0) << kind;
    const Image im = readPng(file);
    ASSERT_EQ(im.width, 640u) << kind;
    ASSERT_EQ(im.height, 480u) << kind;
    // The curve runs across the whole plot area, one point per column.
    int columns = 0;
    for (int x = g_.x0; x <= g_.x0 + g_.pw; ++x)
      columns += count(im, gfx::kWhite, x, g_.y0 - g_.ph, x, g_.y0) > 0;
    EXPECT_GE(columns, g_.pw - 2) << kind;
    EXPECT_GT(count(im, gfx::kYellow, 200, 16, 440, 23), 50) << kind;  // the title
    EXPECT_GT(count(im, gfx::kBlue, 0, 0, 639, 479), 200000) << kind;
  }
}

TEST_F(PlotKinds, PoleZeroMarksSitWhereTheCsvPutsThem) {
  ASSERT_EQ(
      runPlot({"pole-zero", "--word-length", "8", "--png", path("pz.png"), "--csv", path("pz.csv")})
          .code,
      0);
  const Image im = readPng(path("pz.png"));
  ASSERT_EQ(im.width, 640u);
  const int top = g_.y0 - g_.ph;
  // Both sets are drawn, in different colours, and they differ at 8 bits.
  EXPECT_GT(count(im, gfx::kWhite, g_.x0 + 1, top, g_.x0 + g_.pw, g_.y0 - 1), 100);
  EXPECT_GT(count(im, gfx::kLightGreen, g_.x0 + 1, top, g_.x0 + g_.pw, g_.y0 - 1), 100);

  // Every root lies within 1.2 of the origin here, so the plotted square is
  // ±1.25 high: (re, im) sits at the middle of the area plus (re, −im)·scale.
  const Real scale = g_.ph / 2.5L;
  const Csv csv = readCsv(path("pz.csv"));
  int poles = 0;
  for (const auto& row : csv.rows) {
    ASSERT_LT(std::hypot(number(row[2]), number(row[3])), 1.2L);
    if (row[0] != "pole") continue;
    const int x = g_.x0 + static_cast<int>(std::nearbyint(g_.pw / 2.0L + number(row[2]) * scale));
    const int y = top + static_cast<int>(std::nearbyint(g_.ph / 2.0L - number(row[3]) * scale));
    // The cross of a quantised pole is drawn last, its centre white.
    EXPECT_EQ(im.at(x, y), gfx::kPalette[gfx::kWhite]) << row[2] << " " << row[3];
    ++poles;
  }
  EXPECT_EQ(poles, 10);
  const Csv unquantised = readCsv(path("pz.csv"));
  int kinds[4] = {};
  for (const auto& row : unquantised.rows) {
    const char* names[4] = {"zero", "pole", "unquantised zero", "unquantised pole"};
    for (int k = 0; k < 4; ++k) kinds[k] += row[0] == names[k];
  }
  EXPECT_EQ(kinds[0] + kinds[1] + kinds[2] + kinds[3], static_cast<int>(csv.rows.size()));
  EXPECT_EQ(kinds[3], 10);
}

TEST_F(PlotKinds, TheProgramItselfTakesTheNewKinds) {
  // Through the program's own command line, not only the subcommand's parser.
  const std::string command = std::string(IIR_BINARY) +
                              " plot group-delay --type lowpass --approx chebyshev --fa 0.4"
                              " --fp 0.3 --ap 1 --aa 40 --word-length 16 --csv '" +
                              path("gd.csv") + "' --png '" + path("gd.png") + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const Csv csv = readCsv(path("gd.csv"));
  EXPECT_EQ(csv.header, (std::vector<std::string>{"frequency", "group_delay_samples"}));
  EXPECT_EQ(csv.rows.size(), 480u);
  EXPECT_EQ(readPng(path("gd.png")).width, 640u);
}

TEST_F(PlotKinds, RefusalsAndFailuresHaveTheirExitCodes) {
  // Quantised to one bit every numerator vanishes: no phase, no delay.
  for (const char* kind : {"phase", "group-delay"}) {
    const BatchRun r = runPlot({kind, "--word-length", "1", "--png", path("x.png")});
    EXPECT_EQ(r.code, kExitNoResponse) << kind;
    EXPECT_EQ(r.err.rfind("iirdesign plot: Разрядность недостаточна для реализации фильтра: at "
                          "W = 1 bits",
                          0),
              0u)
        << r.err;
  }
  EXPECT_FALSE(fs::exists(path("x.png")));
  // At 8 bits the default band-pass keeps a section whose numerator rounds
  // to nothing: no plot over frequency or time has a response to show, the
  // magnitude (which would be an infinite attenuation) no more than the rest.
  for (const char* kind : {"magnitude", "phase", "group-delay", "step"}) {
    const BatchRun r =
        runPlot({kind, "--word-length", "8", "--png", path("w8.png"), "--csv", path("w8.csv")});
    EXPECT_EQ(r.code, kExitNoResponse) << kind;
    EXPECT_EQ(r.err.rfind("iirdesign plot: Разрядность недостаточна для реализации фильтра: at "
                          "W = 8 bits",
                          0),
              0u)
        << kind << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(path("w8.png")));
  EXPECT_FALSE(fs::exists(path("w8.csv")));
  // The poles are still there to be seen.
  EXPECT_EQ(runPlot({"pole-zero", "--word-length", "1", "--csv", path("pz.csv")}).code, 0);
  EXPECT_EQ(runPlot({"phase", "--minf", "0.5", "--maxf", "0.5", "--csv", path("p.csv")}).code, 2);
  EXPECT_EQ(runPlot({"group-delay", "--maxf", "2.5", "--csv", path("p.csv")}).code, 2);
  EXPECT_EQ(runPlot({"phase"}).code, 64);  // neither --png nor --csv
  std::ofstream(path("plain")) << "a file, not a folder";
  const BatchRun r = runPlot({"step", "--csv", path("plain/dir/s.csv")});
  EXPECT_EQ(r.code, kExitCantCreate);
  EXPECT_NE(r.err.find("plain/dir"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace iir::plots
