/*
 * Registers and runs the `export` subcommand. After checking the format name, the output folder
 * and the word length, it designs the filter and builds its DA cascade. The hardware exporter
 * turns the cascade into named texts in the chosen format, and these are written as one set into
 * the folder. Each file's comment line names the design through designLabel. Paths are printed on
 * standard output only after the whole set has been written.
 */
#include "cli/export_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>

#include "cli/exit_codes.hpp"
#include "cli/output_files.hpp"
#include "cli/refusal.hpp"
#include "hardware/da_cascade.hpp"
#include "hardware/export.hpp"
#include "hardware/word_length.hpp"

namespace iir::cli {

namespace fs = std::filesystem;

namespace {

// These are the names --format accepts. runExport still maps each one through exportFormatOf and
// refuses one it does not know.
const std::vector<std::string> kFormatNames = {"coe", "mif", "hex", "vhdl", "c", "sos"};

// %.10Lg keeps ten significant digits and drops trailing zeros, so 0.3 prints as 0.3 and 45 as 45.
std::string number(Real value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10Lg", value);
  return text;
}

}  // namespace

std::string designLabel(const Specification& spec) {
  std::string label = std::string(approximationName(spec.approximation)) + " " +
                      std::string(filterTypeName(spec.type));
  const Edges& e = spec.edges;
  // Band types name all four edges. The others print only the slots kFa1 and kFp1, labelled Fa and
  // Fp.
  if (isBand(spec.type)) {
    label += ", Fa1 " + number(e[kFa1]) + ", Fp1 " + number(e[kFp1]) + ", Fp2 " + number(e[kFp2]) +
             ", Fa2 " + number(e[kFa2]);
  } else {
    label += ", Fa " + number(e[kFa1]) + ", Fp " + number(e[kFp1]);
  }
  return label + ", Ap " + number(spec.ap) + " dB, Aa " + number(spec.aa) + " dB";
}

CLI::App* addExportCommand(CLI::App& app, ExportOptions& options) {
  CLI::App* command = app.add_subcommand(
      "export", "Write the ROM words and coefficients for memory tools, HDL and firmware");
  addSpecOptions(*command, options);
  command->add_option("--format", options.format, "coe, mif, hex, vhdl, c or sos")
      ->required()
      ->check(CLI::IsMember(kFormatNames));
  addFileSetOptions(*command, options.out, options.force);
  command->footer(
      std::string(
          "Files, for the ROM map at word length W (--word-length 2..63, default 63); one\n"
          "memory per section, W bits wide, two's complement, 32 words addressed\n"
          "16*Y2 + 8*Y1 + 4*X2 + 2*X1 + X0, or 8 words addressed 4*Y1 + 2*X1 + X0 for\n"
          "a first-order section (the ROM map's entries 0-3 and 8-11):\n"
          "  coe   rom_s<i>.coe      memory generators of FPGA tools (radix 16)\n"
          "  mif   rom_s<i>.mif      memory initialisation file (WIDTH, DEPTH, hex data)\n"
          "  hex   rom_s<i>.hex      one hex word per line, for $readmemh\n"
          "  vhdl  iir_rom_pkg.vhd   a package with the widths, Er and one array per section\n"
          "  c     iir_filter.h      the coefficient table as integers with their step,\n"
          "                          and the ROM words\n"
          "  sos   sos.csv           b0,b1,b2,a0,a1,a2 per section, numerator first, the\n"
          "                          coefficient table in full precision\n"
          "Which coefficients: sos and the C header's iir_coefficients hold the coefficient\n"
          "table (each coefficient rounded at 2^(E+1-W), for software that multiplies);\n"
          "the ROM files, the VHDL package, the C header's iir_rom and the generated HDL\n"
          "hold the ROM words (each entry rounded at 2^(Er+1-W) on its own). The hardware's\n"
          "reference model is `iirdesign simulate`, not the sos rows: no linear filter\n"
          "reproduces the ROM's multi-bit entries bit for bit.\n"
          "The set is written whole or not at all (see --force).\n") +
      kNumberSyntaxHelp + "\n" +
      exitCodesHelp(
          {kExitOk, kExitContradiction, kExitRefused, kExitUsage, kExitCantCreate, kExitIoError}) +
      "\nExample:\n"
      "  iirdesign export --type lowpass --approx elliptic --fa 0.3 --fp 0.2 \\\n"
      "      --ap 1 --aa 60 --word-length 16 --format coe --out rom");
  return command;
}

int runExport(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<hw::ExportFormat> format = hw::exportFormatOf(options.format);
  // Every command-line check comes before designFromOptions, so a bad option ends the run without
  // designing.
  if (!format) {
    return usageError(err, options.command, "--format must be one of coe, mif, hex, vhdl, c, sos");
  }
  if (options.out.empty()) return usageError(err, options.command, kOutNeedsAFolder);
  // Every hardware output holds W-bit two's-complement words with a sign
  // and at least one magnitude bit.
  if (options.wordLength &&
      (*options.wordLength < hw::kShortestWord || *options.wordLength > kMaxWordLength)) {
    // The accepted range runs from hw::kShortestWord to kMaxWordLength. Without --word-length no
    // range check is made here.
    return usageError(err, options.command,
                      "--word-length must be " + std::to_string(hw::kShortestWord) + ".." +
                          std::to_string(kMaxWordLength));
  }
  BatchDesign design = designFromOptions(options, err);
  if (design.exitCode != kExitOk) return design.exitCode;

  const hw::DaCascade cascade = hw::daCascade(*design.record);
  // Each exported file is moved into an OutputFile so that the set reaches writeFileSet as one
  // list.
  std::vector<OutputFile> files;
  for (hw::ExportFile& file : hw::exportFiles(cascade, *format, designLabel(design.spec))) {
    files.push_back({std::move(file.name), std::move(file.text)});
  }
  // When writing fails, its exit code and message are reported against --out, and no path is
  // printed.
  const WriteOutcome written = writeFileSet(options.out, files, options.force);
  if (!written.ok()) {
    return sayRefusal({written.exitCode, "", written.message, "--out"}, options.command, err);
  }
  // Each path is the folder joined with the file's name, one per line, in the order the exporter
  // returned them.
  for (const OutputFile& file : files) out << (fs::path(options.out) / file.name).string() << '\n';
  return kExitOk;
}

}  // namespace iir::cli
