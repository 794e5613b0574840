/*
 * Registers and runs the `hdl` subcommand. runHdl checks the word length, folder, module name,
 * bits per cycle and test signal, designs the filter, and packs the results into an HdlJob.
 * writeHdl then builds the DA cascade and asks for any hardware refusal. It computes the
 * testbench's expected output with the bit-true simulation, generates the HDL files and writes
 * them as one set. After a successful write it prints one summary line describing the datapath.
 */
#include "cli/hdl_command.hpp"

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/exit_codes.hpp"
#include "cli/output_files.hpp"
#include "cli/refusal.hpp"
#include "hardware/da_cascade.hpp"
#include "specification/specification.hpp"

namespace iir::cli {

int writeHdl(const FilterRecord& record, const HdlJob& job, std::ostream& out, std::ostream& err) {
  hw::DaCascade cascade = hw::daCascade(record);
  std::string refusal = hw::hdlNameRefusal(job.name);
  // The cascade-dependent limits are checked only when the name passes, so at most one message is
  // reported.
  if (refusal.empty()) refusal = hw::hdlRefusal(cascade, job.dataBits, job.bitsPerCycle);
  if (!refusal.empty()) return sayRefusal(usageRefusal(refusal), "hdl", err);
  hw::HdlRequest request;
  request.language = job.language;
  request.name = job.name;
  request.dataBits = job.dataBits;
  request.bitsPerCycle = job.bitsPerCycle;
  request.overflow = job.overflow;
  request.description = job.description;
  request.input = job.input;
  // The expected vectors come from hw::simulate on the same cascade, data bits and overflow mode
  // the hardware is given. The testbench therefore checks the HDL against the bit-true model.
  request.expected = hw::simulate(cascade, job.input, job.dataBits, job.overflow).output;

  std::vector<OutputFile> files;
  for (hw::HdlFile& file : hw::generateHdl(cascade, request)) {
    files.push_back({std::move(file.name), std::move(file.text)});
  }
  const WriteOutcome written = writeFileSet(job.dir, files, job.force);
  if (!written.ok())
    return sayRefusal({written.exitCode, "", written.message, "--out"}, "hdl", err);
  // The figures come from daDatapath for the same B and K. The word cycle takes an s unless one
  // sample takes exactly one cycle.
  hw::DaDatapath path = hw::daDatapath(cascade, job.dataBits, job.bitsPerCycle);
  out << "hdl: " << (job.language == hw::HdlLanguage::Verilog ? "Verilog" : "VHDL") << " of "
      << path.sections << " section(s), W = " << path.wordLength << ", B = " << path.dataBits
      << ", Er = " << path.romIntegerBits << ", K = " << path.bitsPerCycle
      << " bit(s) per cycle, one sample per " << path.cyclesPerSample() << " cycle"
      << (path.cyclesPerSample() == 1 ? "" : "s") << ", latency " << path.latency() << " cycles, "
      << job.input.size() << " test samples, in " << job.dir.string() << '\n';
  return kExitOk;
}

}  // namespace iir::cli

namespace iir::cli {

namespace {

// These are the accepted values of --lang and --overflow. runHdl maps vhdl and wrap explicitly and
// treats the other accepted value as Verilog or saturate.
const std::vector<std::string> kLanguages = {"verilog", "vhdl"};
const std::vector<std::string> kOverflows = {"saturate", "wrap"};

int hdlUsage(std::ostream& err, const std::string& message) {
  return usageError(err, "hdl", message);
}

// Writes the value as a double with the stream's default precision of six significant digits, so
// 0.123456789 appears as 0.123457.
std::string numberText(Real value) {
  std::ostringstream text;
  text << static_cast<double>(value);
  return text.str();
}

// A line that names the design for the files' headers: the approximation, the
// type and the values designed (the dialog's defaults included).
std::string describeDesign(const Specification& spec) {
  std::string line = std::string(approximationName(spec.approximation)) + " " +
                     std::string(filterTypeName(spec.type));
  if (isBand(spec.type)) {
    line += ", Fa1 " + numberText(spec.edges[kFa1]) + ", Fp1 " + numberText(spec.edges[kFp1]) +
            ", Fp2 " + numberText(spec.edges[kFp2]) + ", Fa2 " + numberText(spec.edges[kFa2]);
  } else {
    line += ", Fa " + numberText(spec.edges[kFa1]) + ", Fp " + numberText(spec.edges[kFp1]);
  }
  return line + ", Ap " + numberText(spec.ap) + " dB, Aa " + numberText(spec.aa) + " dB";
}

}  // namespace

CLI::App* addHdlCommand(CLI::App& app, HdlOptions& o) {
  CLI::App* hdl = app.add_subcommand(
      "hdl", "Write the cascade as synthesizable Verilog or VHDL with a self-checking testbench");
  hdl->add_option("--lang", o.language, "Verilog-2005 or VHDL-2008")
      ->required()
      ->check(CLI::IsMember(kLanguages));
  addFileSetOptions(*hdl, o.out, o.force);
  addSpecOptions(*hdl, o);
  hdl->add_option("--overflow", o.overflow, "What a result outside B bits does")
      ->capture_default_str()
      ->check(CLI::IsMember(kOverflows));
  hdl->add_option("--name", o.name,
                  "The top module or entity; every other one is named NAME_*. An identifier "
                  "of Verilog and VHDL, no reserved word of either")
      ->capture_default_str();
  hdl->add_option("--bits-per-cycle", o.bitsPerCycle,
                  "K, 1..B: bits of every word each section takes per clock, with K copies of "
                  "its ROM; a sample takes ceil(B/K) clocks")
      ->capture_default_str();
  addSignalOptions(*hdl, o.signal);
  hdl->footer(
      std::string("Writes NAME.v|.vhd (the whole filter, AXI4-Stream ports), tb_NAME.v|.vhd,\n"
                  "vectors_in.hex, vectors_out.hex (the bit-true model's output for the\n"
                  "signal, as `simulate` computes it) and README.txt, all or nothing (see\n"
                  "--force). The ROM word length W lies in 2..63 here (default: the design's\n"
                  "63). The hardware holds the ROM words, each entry rounded on its own, not\n"
                  "the coefficient table of `export --format sos` or `c`: its reference model\n"
                  "is `simulate`.\n") +
      kNumberSyntaxHelp + "\n" + kSignalHelp + "\n" +
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitUsage, kExitDataError,
                     kExitCantCreate, kExitIoError}) +
      "\nExample:\n"
      "  iirdesign hdl --lang verilog --out filter --word-length 16 --data-bits 16\n"
      "  cd filter && iverilog -g2005 -o tb.vvp *.v && vvp -n tb.vvp");
  return hdl;
}

int runHdl(const HdlOptions& o, std::ostream& out, std::ostream& err) {
  // Checks run before the design: word length, folder, name and bits per cycle, then the signal.
  if (o.wordLength && (*o.wordLength < hw::kShortestWord || *o.wordLength > kMaxWordLength)) {
    return hdlUsage(err, "--word-length must be " + std::to_string(hw::kShortestWord) + ".." +
                             std::to_string(kMaxWordLength));
  }
  if (o.out.empty()) return hdlUsage(err, kOutNeedsAFolder);
  if (std::string refusal = hw::hdlNameRefusal(o.name); !refusal.empty())
    return hdlUsage(err, refusal);
  // K is bounded by the data bits. With --data-bits 16, any K from 1 to 16 passes and 17 is
  // refused.
  if (o.bitsPerCycle < 1 || o.bitsPerCycle > o.signal.dataBits) {
    return hdlUsage(err, "--bits-per-cycle must be 1.." + std::to_string(o.signal.dataBits) +
                             " (the data bits), not " + std::to_string(o.bitsPerCycle));
  }
  hw::Signal signal;
  // signalFromOptions reports its own error and returns its code. A signal that parses but has no
  // samples is refused separately, since the test vectors would be empty.
  if (int code = signalFromOptions(o.signal, signal, err, "hdl"); code != kExitOk) return code;
  if (signal.codes.empty()) return hdlUsage(err, "the test signal has no samples");

  HdlJob job;
  BatchDesign design = designFromOptions(o, err);
  if (design.exitCode != kExitOk) return design.exitCode;
  // The description starts from the design's values and gains W, B and the overflow mode below,
  // for example ending in W 16, B 16, saturate.
  job.description = describeDesign(design.spec);
  job.language = o.language == "vhdl" ? hw::HdlLanguage::Vhdl : hw::HdlLanguage::Verilog;
  job.dir = o.out;
  job.force = o.force;
  job.name = o.name;
  job.dataBits = o.signal.dataBits;
  job.bitsPerCycle = o.bitsPerCycle;
  job.overflow = o.overflow == "wrap" ? hw::Overflow::Wrap : hw::Overflow::Saturate;
  // W is taken from the record, so it is stated even when --word-length was left out.
  job.description += ", W " + std::to_string(design.record->wordLength) + ", B " +
                     std::to_string(o.signal.dataBits) + ", " + o.overflow;
  // The signal's codes are moved into the job, and signal is not read after this.
  job.input = std::move(signal.codes);
  return writeHdl(*design.record, job, out, err);
}

}  // namespace iir::cli
