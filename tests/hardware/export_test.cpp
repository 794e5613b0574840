// Export files written, read back and, where a tool reads them, given to the
// tool itself: Icarus Verilog's $readmemh for the hex files, GHDL for the
// VHDL package, the C compiler for the firmware header.
#include "hardware/export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/da_cascade.hpp"
#include "realise/realise.hpp"
#include "support/files.hpp"

namespace iir::hw {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::int64_t>;

using ::iir::testing::slurp;

// Runs a shell command; its standard output, and its exit status in status.
std::string run(const std::string& command, int& status) {
  std::string out;
  // Standard error is merged into the pipe so a failing tool's messages reach the assertion text
  // along with its output.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // pclose gives the command's wait status, not its bare exit code; callers only ever compare it
  // with zero.
  status = ::pclose(pipe);
  return out;
}

bool haveTool(const std::string& name) {
  int status = 0;
  // The output is discarded: only the shell's status counts, zero when the name resolves to a
  // command.
  run("command -v " + name, status);
  return status == 0;
}

// A W-bit two's-complement pattern as a signed value.
std::int64_t signExtend(std::uint64_t bits, int W) {
  // Flips the sign bit and then subtracts it, so bit W−1 counts as −2^(W−1). With W = 13 the sign
  // is 4096: the pattern 0x1FFF gives 8191 ^ 4096 = 4095 and then 4095 − 4096 = −1, while 0x0FFF
  // gives 8191 − 4096 = 4095. The bits must already lie below 2^W.
  const std::uint64_t sign = std::uint64_t{1} << (W - 1);
  return static_cast<std::int64_t>((bits ^ sign) - sign);
}

class Export : public ::testing::Test {
 protected:
  // Thirteen bits leave one bit in the top hex digit, so readers must sign-extend from bit 12 and
  // not from a nibble boundary.
  static constexpr int kW = 13;  // not a whole number of hex digits
  void SetUp() override {
    // An odd-order Butterworth low-pass: seven biquads and a first-order section.
    record_ =
        designFilter(Approximation::Butterworth, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 50);
    // Quantising before building the cascade makes cascade_ and record_.rom hold words of the same
    // length, which every test compares against each other.
    record_ = quantised(record_, kW);
    cascade_ = daCascade(record_);
    // expectedWords and the first-order checks below need this; a design without a first-order
    // last section fails here instead of passing vacuously.
    ASSERT_TRUE(cascade_.sections.back().firstOrder);
  }

  // The words a section's memory must hold, in address order.
  Words expectedWords(std::size_t i) const {
    const auto& rom = record_.rom[i];
    // A first-order section never sets address bits 2 and 4, so its memory keeps only entries 0–3
    // and 8–11. Memory address 4 holds rom[8] and address 7 holds rom[11]: ROM bit 3 moves down to
    // memory bit 2.
    if (!cascade_.sections[i].firstOrder) return Words(rom.begin(), rom.end());
    return {rom[0], rom[1], rom[2], rom[3], rom[8], rom[9], rom[10], rom[11]};
  }

  void write(ExportFormat f) {
    fs::create_directories(dir_);
    // Binary mode avoids newline translation. Each temporary stream closes at the end of its
    // statement, so the files are complete before any test reads them.
    for (const ExportFile& file : exportFiles(cascade_, f, "test design")) {
      std::ofstream(dir_ / file.name, std::ios::binary) << file.text;
    }
  }

  FilterRecord record_;
  DaCascade cascade_;
  ::iir::testing::ScratchFolder scratch_{"iir_export_"};
  fs::path dir_ = scratch_.path();
};

TEST_F(Export, CoeFilesHoldEverySectionsWords) {
  write(ExportFormat::Coe);
  for (std::size_t i = 0; i < cascade_.sections.size(); ++i) {
    const std::string text = slurp(dir_ / ("rom_s" + std::to_string(i) + ".coe"));
    // An rfind at position 0 tests for a prefix: the file must begin with this header comment.
    ASSERT_EQ(text.rfind("; iirdesign", 0), 0u);
    EXPECT_NE(text.find("W = 13, Er = " + std::to_string(record_.romIntegerBits())),
              std::string::npos);
    const auto at = text.find("memory_initialization_radix=16;\nmemory_initialization_vector=\n");
    ASSERT_NE(at, std::string::npos);
    // The offset 7 skips "vector=" itself. The remainder must end in ";\n", which is cut off
    // before splitting on commas.
    std::string vector = text.substr(text.find("vector=") + 7);
    ASSERT_EQ(vector.back(), '\n');
    ASSERT_EQ(vector[vector.size() - 2], ';');
    Words got;
    std::stringstream items(vector.substr(0, vector.size() - 2));
    for (std::string item; std::getline(items, item, ',');) {
      // Items may carry a line break; stoull skips the leading whitespace.
      EXPECT_EQ(item.find_first_not_of("0123456789ABCDEF\n"), std::string::npos) << item;
      got.push_back(signExtend(std::stoull(item, nullptr, 16), kW));
    }
    EXPECT_EQ(got, expectedWords(i)) << "section " << i;
  }
}

TEST_F(Export, MifFilesDeclareWidthDepthAndContent) {
  write(ExportFormat::Mif);
  for (std::size_t i = 0; i < cascade_.sections.size(); ++i) {
    const std::string text = slurp(dir_ / ("rom_s" + std::to_string(i) + ".mif"));
    const Words want = expectedWords(i);
    EXPECT_NE(text.find("\nWIDTH=13;\nDEPTH=" + std::to_string(want.size()) +
                        ";\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 5), "END;\n");
    Words got;
    const std::regex entry(R"(\t(\d+) : ([0-9A-F]+);)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
      // Each address must equal the count read so far, so entries run consecutively from 0 with
      // none skipped or repeated.
      EXPECT_EQ(std::stoul((*it)[1]), got.size());
      got.push_back(signExtend(std::stoull((*it)[2], nullptr, 16), kW));
    }
    EXPECT_EQ(got, want) << "section " << i;
  }
}

TEST_F(Export, HexFilesReadByReadmemh) {
  // The files are written before the tool check, so a missing Icarus Verilog still exercises the
  // writer.
  write(ExportFormat::Hex);
  if (!haveTool("iverilog") || !haveTool("vvp")) GTEST_SKIP() << "Icarus Verilog is not installed";
  for (std::size_t i = 0; i < cascade_.sections.size(); ++i) {
    const Words want = expectedWords(i);
    const fs::path hex = dir_ / ("rom_s" + std::to_string(i) + ".hex");
    // A signed 13-bit memory sized to the section lets $readmemh fill it and %0d print each word
    // as a signed decimal, comparable to want without further decoding.
    std::ofstream(dir_ / "read.v")
        << "module read;\n  reg signed [12:0] rom [0:" << want.size() - 1 << "];\n"
        << "  integer a;\n  initial begin\n    $readmemh(\"" << hex.string() << "\", rom);\n"
        << "    for (a = 0; a < " << want.size() << "; a = a + 1) $display(\"%0d\", rom[a]);\n"
        << "  end\nendmodule\n";
    int status = 0;
    const std::string compiled = run(
        "iverilog -o " + (dir_ / "read.vvp").string() + " " + (dir_ / "read.v").string(), status);
    ASSERT_EQ(status, 0) << compiled;
    const std::string out = run("vvp -n " + (dir_ / "read.vvp").string(), status);
    ASSERT_EQ(status, 0) << out;
    Words got;
    std::stringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // Only lines made wholly of digits and minus signs are kept, which drops any other text vvp
      // prints.
      if (!line.empty() && line.find_first_not_of("-0123456789") == std::string::npos) {
        got.push_back(std::stoll(line));
      }
    }
    EXPECT_EQ(got, want) << "section " << i << "\n" << out;
  }
}

TEST_F(Export, VhdlPackageAnalysesAndHoldsTheWords) {
  write(ExportFormat::Vhdl);
  const std::string text = slurp(dir_ / "iir_rom_pkg.vhd");
  EXPECT_EQ(text.rfind("-- iirdesign", 0), 0u);
  EXPECT_NE(text.find("constant ROM_WIDTH : positive := 13;"), std::string::npos);
  EXPECT_NE(text.find("constant ROM_INTEGER_BITS : integer := " +
                      std::to_string(record_.romIntegerBits()) + ";"),
            std::string::npos);
  for (std::size_t i = 0; i < cascade_.sections.size(); ++i) {
    const std::string head = "constant ROM_S" + std::to_string(i) + " : ";
    auto at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    // Each section's body runs from its constant name to the first ");" after it, so one section's
    // words cannot be counted in another.
    const auto end = text.find(");", at);
    const std::string body = text.substr(at, end - at);
    const std::regex word("\"([01]{13})\"");
    Words got;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), word);
         it != std::sregex_iterator(); ++it) {
      got.push_back(signExtend(std::stoull((*it)[1], nullptr, 2), kW));
    }
    EXPECT_EQ(got, expectedWords(i)) << "section " << i;
  }
  // The text checks above run even without GHDL; the skip drops only the analysis step.
  if (!haveTool("ghdl")) GTEST_SKIP() << "GHDL is not installed";
  int status = 0;
  // The analysis runs from dir_, so it reads the package by its bare name and whatever it writes
  // lands in the scratch folder.
  const std::string out = run("cd " + dir_.string() + " && ghdl -a iir_rom_pkg.vhd", status);
  EXPECT_EQ(status, 0) << out;
}

TEST_F(Export, CHeaderCompilesInEveryStandardAndHoldsCodesAndSteps) {
  write(ExportFormat::C);
  const std::string header = slurp(dir_ / "iir_filter.h");
  // C89 and C++98, two of the standards compiled below, have no hexadecimal floating literals.
  EXPECT_EQ(header.find("0x1p"), std::string::npos);  // no hexadecimal floating literals
  // One program in the common subset of C89 and C++98.
  const std::string program =
      "#include <stdio.h>\n#include \"iir_filter.h\"\n"
      "int main(void) {\n  int i, k;\n"
      "  printf(\"%d %d %.17g %.17g\\n\", IIR_SECTIONS, IIR_ROM_INTEGER_BITS,\n"
      "         (double)IIR_COEF_STEP, (double)IIR_ROM_STEP);\n"
      "  for (i = 0; i < IIR_SECTIONS; ++i) {\n"
      "    printf(\"%d\", (int)iir_first_order[i]);\n"
      "    for (k = 0; k < 5; ++k) printf(\" %ld\", (long)iir_coefficients[i][k]);\n"
      "    for (k = 0; k < 32; ++k) printf(\" %ld\", (long)iir_rom[i][k]);\n"
      "    printf(\"\\n\");\n  }\n  return 0;\n}\n";
  std::ofstream(dir_ / "main.c") << program;
  struct Compiler {
    const char* tool;
    const char* flags;
  };
  for (const Compiler& compiler :
       {Compiler{"gcc", "-x c -std=c89"}, Compiler{"gcc", "-x c -std=c99"},
        Compiler{"g++", "-x c++ -std=c++98"}, Compiler{"g++", "-x c++ -std=c++11"}}) {
    SCOPED_TRACE(compiler.flags);
    // GTEST_SKIP returns from the whole test, so one missing compiler also skips the standards
    // listed after it.
    if (!haveTool(compiler.tool)) GTEST_SKIP() << compiler.tool << " is not installed";
    int status = 0;
    const std::string built = run(std::string(compiler.tool) + " " + compiler.flags +
                                      " -pedantic-errors -Wall -Wextra -Werror -o " +
                                      (dir_ / "main").string() + " " + (dir_ / "main.c").string(),
                                  status);
    ASSERT_EQ(status, 0) << built;
    std::stringstream out(run((dir_ / "main").string(), status));
    ASSERT_EQ(status, 0);
    std::size_t n = 0;
    int er = 0;
    double coefStep = 0, romStep = 0;
    // Values are read in the order the program prints them: count, Er, the two steps, then one
    // line per section.
    out >> n >> er >> coefStep >> romStep;
    ASSERT_EQ(n, cascade_.sections.size());
    EXPECT_EQ(er, record_.romIntegerBits());
    // The literals are exact: 17 digits read back to the very double.
    const Real q = coefStep;
    // Comparison is exact. With coefficientBits = 1 and W = 13 the step must be exactly 2^−11, so
    // a 17-digit literal that rounds wrongly fails here.
    EXPECT_EQ(q, std::ldexp(1.0L, cascade_.coefficientBits + 1 - kW));
    EXPECT_EQ(romStep, std::ldexp(1.0, er + 1 - kW));
    for (std::size_t i = 0; i < n; ++i) {
      int first = 0;
      out >> first;
      EXPECT_EQ(first != 0, cascade_.sections[i].firstOrder);
      // Codes times the step give back the response table's quantised values,
      // read from its slots: a0 = num2, a1 = num1, a2 = num0, b1 = den1, b2 = den0
      // (first order: z⁰ numerator in num1, z⁻¹ in num0, z⁻¹ denominator in den0).
      const Sextet& r = record_.quantised[i];
      const std::vector<Real> want =
          first ? std::vector<Real>{r[kNum1], r[kNum0], 0, r[kDen0], 0}
                : std::vector<Real>{r[kNum2], r[kNum1], r[kNum0], r[kDen1], r[kDen0]};
      for (Real w : want) {
        long long code = 0;
        out >> code;
        EXPECT_EQ(static_cast<Real>(code) * q, w) << "section " << i;
        // The bound rules out −4096 as well as anything past ±4095, keeping each code symmetric
        // inside a 13-bit word.
        EXPECT_LT(std::llabs(code), 1LL << (kW - 1));
      }
      for (int e = 0; e < kRomWords; ++e) {
        long long word = 0;
        out >> word;
        EXPECT_EQ(word, record_.rom[i][e]);
      }
    }
  }
}

TEST(ExportSteps, DecimalStepsAreExactAtEveryScale) {
  // A design whose steps reach far below 2^-64: W = 63 and a coefficient
  // scale below 1. Each literal, read by the C library, is the exact power.
  auto record =
      designFilter(Approximation::Elliptic, FilterType::LowPass, {0.3L, 0, 0.2L, 0}, 1, 60);
  // This record is not quantised before daCascade, unlike the fixture's.
  const DaCascade c = daCascade(record);
  const std::string header = exportFiles(c, ExportFormat::C, "x").front().text;
  for (const char* name : {"#define IIR_COEF_STEP ", "#define IIR_ROM_STEP "}) {
    const auto at = header.find(name);
    ASSERT_NE(at, std::string::npos);
    // The literal runs from just after the macro name to the end of its line.
    const std::string literal =
        header.substr(at + std::strlen(name), header.find('\n', at) - at - std::strlen(name));
    // Only decimal digits, point, sign and exponent characters are allowed, so no hex float or
    // suffix slips in.
    EXPECT_EQ(literal.find_first_not_of("0123456789.e+-"), std::string::npos) << literal;
    const long double v = std::strtold(literal.c_str(), nullptr);
    // ilogb gives the binary exponent, and ldexp(1, e) equals v only for an exact power: 0.25
    // gives e = −2 and 2^−2 back.
    EXPECT_EQ(v, std::ldexp(1.0L, std::ilogb(v))) << literal;  // a power of two, to the bit
  }
}

TEST_F(Export, SosRowsAreNumeratorFirstAndExact) {
  write(ExportFormat::Sos);
  std::stringstream in(slurp(dir_ / "sos.csv"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("# iirdesign", 0), 0u);
  for (std::size_t i = 0; i < cascade_.sections.size(); ++i) {
    ASSERT_TRUE(std::getline(in, line));
    std::vector<Real> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) {
      row.push_back(std::strtold(cell.c_str(), nullptr));
    }
    const Sextet& r = record_.quantised[i];
    // Each row is b0, b1, b2, 1, a1, a2 with the leading denominator 1 written out. First-order
    // rows pad the missing z⁻² taps with zeros.
    const std::vector<Real> want =
        cascade_.sections[i].firstOrder
            ? std::vector<Real>{r[kNum1], r[kNum0], 0, 1, r[kDen0], 0}
            : std::vector<Real>{r[kNum2], r[kNum1], r[kNum0], 1, r[kDen1], r[kDen0]};
    EXPECT_EQ(row, want) << line;
  }
  // There must be no rows beyond one per section.
  EXPECT_FALSE(std::getline(in, line));
}

TEST_F(Export, FormatNames) {
  EXPECT_EQ(exportFormatOf("coe"), ExportFormat::Coe);
  EXPECT_EQ(exportFormatOf("sos"), ExportFormat::Sos);
  EXPECT_EQ(exportFormatOf("c"), ExportFormat::C);
  // Upper case and the empty name are refused, so names match only in lower case.
  EXPECT_FALSE(exportFormatOf("COE"));
  EXPECT_FALSE(exportFormatOf(""));
}

}  // namespace
}  // namespace iir::hw
