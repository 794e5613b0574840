/*
 * Renders a quantised distributed-arithmetic cascade as text files in six formats. exportFormatOf
 * maps a command-line name to an ExportFormat, and exportFiles switches on that format. The coe,
 * mif and hex formats give one file per section, each built from that section's memoryWords. The
 * vhdl, c and sos formats give a single file covering all sections. Every file opens with a
 * comment line from describe, which appends W and Er to the caller's design text. The VHDL and C
 * outputs also state the scale that turns stored integers back into real values: 2^(Er+1−W) for
 * ROM words and 2^(E+1−W) for coefficients.
 */
#include "hardware/export.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "hardware/hdl_generator.hpp"

namespace iir::hw {

namespace {

// A word in W-bit two's complement as upper-case hexadecimal digits, the
// form the memory-initialisation formats are usually written in.
std::string hexWord(std::int64_t word, int W) {
  // hexDigits keeps only the low W bits and gives (W+3)/4 digits, so a negative word comes out in
  // two's complement. For example, W = 10 and word = −1 keep 0x3FF and give "3FF".
  std::string text = hexDigits(static_cast<std::uint64_t>(word), W);
  // The char is cast to unsigned char before toupper, since passing a negative char value to it is
  // undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A long double with every digit needed to read it back exactly.
std::string exactReal(Real value) {
  char text[48];
  // %.21Lg asks for 21 significant digits; 48 bytes leave room for the sign, the digits, the point
  // and the exponent.
  std::snprintf(text, sizeof text, "%.21Lg", value);
  return text;
}

std::string describe(const DaCascade& c, const std::string& design) {
  // The design text followed by W and Er. It is shared by every format's first comment line, so
  // the files of one export can be matched to each other.
  return design + "; W = " + std::to_string(c.wordLength) +
         ", Er = " + std::to_string(c.romIntegerBits);
}

// The base name of section i's memory file (rom_s0, rom_s1, …); the caller appends the format's
// extension.
std::string sectionName(std::size_t i) { return "rom_s" + std::to_string(i); }

std::string coeFile(const DaCascade& c, std::size_t i, const std::string& design) {
  std::string t = "; iirdesign ROM of section " + std::to_string(i) + ": " + describe(c, design) +
                  "\nmemory_initialization_radix=16;\nmemory_initialization_vector=\n";
  const auto words = memoryWords(c.sections[i]);
  for (std::size_t a = 0; a < words.size(); ++a) {
    t += hexWord(words[a], c.wordLength) + (a + 1 < words.size() ? ",\n" : ";\n");
  }
  return t;
}

std::string mifFile(const DaCascade& c, std::size_t i, const std::string& design) {
  const auto words = memoryWords(c.sections[i]);
  // DEPTH is taken from the number of words actually written, so a first-order section's shorter
  // memory gets a matching depth. Addresses are printed in decimal to agree with
  // ADDRESS_RADIX=UNS.
  std::string t = "-- iirdesign ROM of section " + std::to_string(i) + ": " +
                  describe(c, design) + "\nWIDTH=" + std::to_string(c.wordLength) +
                  ";\nDEPTH=" + std::to_string(words.size()) +
                  ";\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n";
  for (std::size_t a = 0; a < words.size(); ++a) {
    t += "\t" + std::to_string(a) + " : " + hexWord(words[a], c.wordLength) + ";\n";
  }
  return t + "END;\n";
}

std::string hexFile(const DaCascade& c, std::size_t i, const std::string& design) {
  std::string t = "// iirdesign ROM of section " + std::to_string(i) + ": " +
                  describe(c, design) + "\n";
  // One word per line, with no addresses, so a loader such as $readmemh fills the memory from
  // address 0 in this order.
  for (std::int64_t w : memoryWords(c.sections[i])) t += hexWord(w, c.wordLength) + "\n";
  return t;
}

std::string vhdlPackage(const DaCascade& c, const std::string& design) {
  std::string t = "-- iirdesign ROM package: " + describe(c, design) +
                  "\n-- Word R of a ROM stands for R * 2**(ROM_INTEGER_BITS + 1 - ROM_WIDTH).\n"
                  "library ieee;\nuse ieee.std_logic_1164.all;\n\npackage iir_rom_pkg is\n"
                  "  constant ROM_WIDTH : positive := " +
                  std::to_string(c.wordLength) +
                  ";\n  constant ROM_INTEGER_BITS : integer := " +
                  std::to_string(c.romIntegerBits) + ";\n  constant SECTIONS : positive := " +
                  std::to_string(c.sections.size()) +
                  ";\n  subtype rom_word_t is std_logic_vector(ROM_WIDTH - 1 downto 0);\n"
                  "  type rom32_t is array (0 to 31) of rom_word_t;  -- 16*Y2 + 8*Y1 + 4*X2 + "
                  "2*X1 + X0\n"
                  "  type rom8_t is array (0 to 7) of rom_word_t;    -- first order: 4*Y1 + "
                  "2*X1 + X0\n";
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const auto words = memoryWords(c.sections[i]);
    // Any section whose memoryWords count differs from kRomWords is declared as rom8_t. The
    // aggregate below matches that type only when such a section gives exactly 8 words.
    t += "  constant ROM_S" + std::to_string(i) + " : " +
         (words.size() == kRomWords ? "rom32_t" : "rom8_t") + " := (\n";
    for (std::size_t a = 0; a < words.size(); ++a) {
      // Each word is written as a binary string literal of exactly W characters, the width of
      // rom_word_t; binaryDigits keeps only the low W bits, so negatives appear in two's
      // complement.
      t += "    \"" + binaryDigits(static_cast<std::uint64_t>(words[a]), c.wordLength) + "\"" +
           (a + 1 < words.size() ? ",\n" : ");\n");
    }
  }
  return t + "end package iir_rom_pkg;\n";
}

// INT64_C gives each literal the int64_t range in C, so codes beyond int's range still compile
// without truncation.
std::string cLiteral(std::int64_t v) { return "INT64_C(" + std::to_string(v) + ")"; }

std::string cHeader(const DaCascade& c, const std::string& design) {
  const int W = c.wordLength, E = c.coefficientBits;
  // The steps 2^e as exact decimal literals (hexadecimal floating literals
  // are C99 and C++17 only): 2^−k has k decimals, all of which the printing
  // gives, and a double holds it exactly.
  auto step = [](int exponent) {
    char text[256];
    // 150 fractional digits of the mantissa cover every exponent this header prints, since 2^−k
    // needs k decimals. The 256-byte buffer holds them along with the exponent.
    std::snprintf(text, sizeof text, "%.150Le", std::ldexp(1.0L, exponent));
    std::string digits = text;
    const std::size_t e = digits.find('e');
    // The search starts just before the 'e' and finds the last digit that is not a trailing zero.
    std::size_t last = digits.find_last_not_of('0', e - 1);
    if (digits[last] == '.') ++last;  // keep one decimal: "1.0e+02"
    // This removes the zeros between that digit and the exponent. For example, 2^−3 prints as
    // "1.25000…e-01" and becomes "1.25e-01".
    return digits.erase(last + 1, e - last - 1);
  };
  std::string t = "/* iirdesign filter for firmware: " + describe(c, design) +
                  " */\n#ifndef IIR_FILTER_H\n#define IIR_FILTER_H\n\n#include <stdint.h>\n\n"
                  "#define IIR_SECTIONS " +
                  std::to_string(c.sections.size()) + "\n#define IIR_WORD_LENGTH " +
                  std::to_string(W) +
                  "\n/* The coefficient table, for software that multiplies: each coefficient\n"
                  "   rounded on its own, coefficient = code * IIR_COEF_STEP, W-bit two's\n"
                  "   complement. The hardware holds the ROM words below instead (each ROM\n"
                  "   entry rounded at IIR_ROM_STEP); its reference model is `iirdesign\n"
                  "   simulate`. */\n"
                  "#define IIR_COEF_STEP " +
                  step(E + 1 - W) +
                  "\n/* ROM word = code * IIR_ROM_STEP; Er integer bits. */\n"
                  "#define IIR_ROM_INTEGER_BITS " +
                  std::to_string(c.romIntegerBits) + "\n#define IIR_ROM_STEP " +
                  step(c.romIntegerBits + 1 - W) +
                  "\n\n/* Section i: (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2);\n"
                  "   a first-order section has a2 = b2 = 0. Columns a0, a1, a2, b1, b2. */\n"
                  "static const int64_t iir_coefficients[IIR_SECTIONS][5] = {\n";
  // One row per section holds the quantised a0, a1, a2, b1, b2 as integer codes of the step
  // IIR_COEF_STEP = 2^(E+1−W).
  for (const DaSection& s : c.sections) {
    const Biquad& q = s.quantised;
    t += "  {";
    bool first = true;
    for (Real v : {q.a0, q.a1, q.a2, q.b1, q.b2}) {
      // Each value is multiplied by 2^(W−1−E) and rounded to the nearest integer. For example, W =
      // 16 and E = 1 scale by 2^14, so 0.5 becomes 8192 and −1.25 becomes −20480.
      t += (first ? "" : ", ") + cLiteral(std::llround(std::ldexp(v, W - 1 - E)));
      first = false;
    }
    t += "},\n";
  }
  t += "};\n\nstatic const unsigned char iir_first_order[IIR_SECTIONS] = {";
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    // One 0/1 flag per section, in cascade order; the separator is omitted before the first entry.
    t += (i ? ", " : "") + std::string(c.sections[i].firstOrder ? "1" : "0");
  }
  t += "};\n\n/* ROM words by ROM-map entry 16*Y2 + 8*Y1 + 4*X2 + 2*X1 + X0 (a first-order\n"
       "   section uses the entries 0-3 and 8-11 only). */\n"
       "static const int64_t iir_rom[IIR_SECTIONS][32] = {\n";
  for (const DaSection& s : c.sections) {
    t += "  {";
    // All kRomWords entries of s.rom are written for every section. A first-order row therefore
    // also carries the entries its table comment names as unused.
    for (int e = 0; e < kRomWords; ++e) t += (e ? ", " : "") + cLiteral(s.rom[e]);
    t += "},\n";
  }
  return t + "};\n\n#endif /* IIR_FILTER_H */\n";
}

std::string sosFile(const DaCascade& c, const std::string& design) {
  std::string t = "# iirdesign second-order sections b0,b1,b2,a0,a1,a2 (numerator first): " +
                  describe(c, design) + "\n";
  for (const DaSection& s : c.sections) {
    const Biquad& q = s.quantised;
    // The quantised a0, a1, a2 fill the first three columns, as the numerator.
    for (Real v : {q.a0, q.a1, q.a2}) t += exactReal(v) + ",";
    // The denominator's leading coefficient is written as a literal 1, followed by b1 and b2, so
    // each row reads numerator then monic denominator.
    t += "1," + exactReal(q.b1) + "," + exactReal(q.b2) + "\n";
  }
  return t;
}

}  // namespace

// Matching is exact and case-sensitive, so "COE" or " coe" gives nullopt.
std::optional<ExportFormat> exportFormatOf(std::string_view name) {
  if (name == "coe") return ExportFormat::Coe;
  if (name == "mif") return ExportFormat::Mif;
  if (name == "hex") return ExportFormat::Hex;
  if (name == "vhdl") return ExportFormat::Vhdl;
  if (name == "c") return ExportFormat::C;
  if (name == "sos") return ExportFormat::Sos;
  return std::nullopt;
}

std::vector<ExportFile> exportFiles(const DaCascade& cascade, ExportFormat format,
                                    const std::string& design) {
  std::vector<ExportFile> files;
  // With no sections, the per-section formats give an empty list, while vhdl, c and sos still give
  // one file each.
  const std::size_t n = cascade.sections.size();
  switch (format) {
    case ExportFormat::Coe:
      for (std::size_t i = 0; i < n; ++i) {
        files.push_back({sectionName(i) + ".coe", coeFile(cascade, i, design)});
      }
      break;
    case ExportFormat::Mif:
      for (std::size_t i = 0; i < n; ++i) {
        files.push_back({sectionName(i) + ".mif", mifFile(cascade, i, design)});
      }
      break;
    case ExportFormat::Hex:
      for (std::size_t i = 0; i < n; ++i) {
        files.push_back({sectionName(i) + ".hex", hexFile(cascade, i, design)});
      }
      break;
    case ExportFormat::Vhdl:
      // The single-file formats ignore section indices and build their text from the whole
      // cascade.
      files.push_back({"iir_rom_pkg.vhd", vhdlPackage(cascade, design)});
      break;
    case ExportFormat::C:
      files.push_back({"iir_filter.h", cHeader(cascade, design)});
      break;
    case ExportFormat::Sos:
      files.push_back({"sos.csv", sosFile(cascade, design)});
      break;
  }
  return files;
}

}  // namespace iir::hw
