#include "cli/simulate_command.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/exit_codes.hpp"
#include "cli/refusal.hpp"
#include "hardware/da_cascade.hpp"

namespace iir::cli {

namespace {

std::string fixed(Real value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, value);
  return text;
}

// A real for JSON: 17 significant digits, or null where JSON has no number
// (an SNR without error or without signal).
nlohmann::json jsonReal(Real value) {
  if (!std::isfinite(value)) return nullptr;
  return static_cast<double>(value);
}

}  // namespace

CLI::App* addSimulateCommand(CLI::App& app, SimulateOptions& options) {
  CLI::App* simulate = app.add_subcommand(
      "simulate",
      "Run a test signal through the bit-true model of the distributed-arithmetic cascade");
  addSpecOptions(*simulate, options);
  addSignalOptions(*simulate, options.signal);
  simulate
      ->add_option("--overflow", options.overflow,
                   "What a section does with a result outside the data word: saturate or wrap")
      ->capture_default_str()
      ->check(CLI::IsMember(std::vector<std::string>{"saturate", "wrap"}));
  simulate->add_flag("--json", options.json,
                     "Print everything as one JSON object: data_bits, word_length, input, "
                     "output, overflows, snr_db, largest_error, limit_cycle (a refusal as "
                     "{\"error\": ...})");
  simulate->footer(
      std::string(
          "The model works as the hardware does: B-bit two's-complement data, one ROM\n"
          "word per bit position, an exact sum rounded half up to B bits, then saturated\n"
          "or wrapped. It reports the overflows of every section, the SNR and largest\n"
          "error against the ideal (unquantised, unrounded) cascade, and whether the\n"
          "output settles at 0 or ends in a limit cycle over the appended zeros.\n") +
      kSignalHelp + "\n" + kNumberSyntaxHelp + "\n" +
      exitCodesHelp({kExitOk, kExitContradiction, kExitRefused, kExitUsage, kExitDataError,
                     kExitIoError}) +
      "\nExample:\n"
      "  iirdesign simulate --type lowpass --approx elliptic --fa 0.3 --fp 0.2 \\\n"
      "      --ap 1 --aa 60 --word-length 16 --data-bits 16 --signal sine:0.1 --zeros 200");
  return simulate;
}

int runSimulate(const SimulateOptions& options, std::ostream& out, std::ostream& err) {
  BatchDesign design = designFromOptions(options, err);
  if (design.exitCode != kExitOk) {
    if (options.json) out << refusalJson(design.refusal) << '\n';
    return design.exitCode;
  }
  return simulateRecord(*design.record, options, out, err);
}

int simulateRecord(const FilterRecord& record, const SimulateOptions& options, std::ostream& out,
                   std::ostream& err) {
  hw::Signal signal;
  const int signalCode = signalFromOptions(options.signal, signal, err, options.command);
  if (signalCode != kExitOk) {
    if (options.json) out << refusalJson({signalCode, "", signal.message, ""}) << '\n';
    return signalCode;
  }

  const int B = options.signal.dataBits;
  const hw::DaCascade cascade = hw::daCascade(record);
  const hw::Overflow overflow =
      options.overflow == "wrap" ? hw::Overflow::Wrap : hw::Overflow::Saturate;
  const hw::SimulationResult result = hw::simulate(cascade, signal.codes, B, overflow);
  const hw::Accuracy accuracy =
      hw::accuracy(result.output, hw::idealOutput(cascade, signal.codes, B), B);
  const hw::LimitCycle cycle = hw::findLimitCycle(result.output, signal.zeros);

  if (options.json) {
    nlohmann::ordered_json j;
    j["data_bits"] = B;
    j["word_length"] = cascade.wordLength;
    j["rom_integer_bits"] = cascade.romIntegerBits;
    j["sections"] = cascade.sections.size();
    j["overflow_mode"] = options.overflow;
    j["signal"] = options.signal.request.signal;
    j["amplitude"] = options.signal.request.amplitude;
    j["zeros"] = signal.zeros;
    j["input"] = signal.codes;
    j["output"] = result.output;
    j["overflows"] = result.overflows;
    j["snr_db"] = jsonReal(accuracy.snrDb);
    j["largest_error"] = jsonReal(accuracy.largestError);
    j["limit_cycle"] = {{"checked", cycle.checked}, {"settled", cycle.settled},
                        {"present", cycle.present}, {"period", cycle.period},
                        {"peak", cycle.peak}};
    out << j.dump() << '\n';
    return kExitOk;
  }

  out << "Simulated " << cascade.sections.size() << " sections: W = " << cascade.wordLength
      << " bits (Er = " << cascade.romIntegerBits << "), B = " << B << " data bits, "
      << signal.codes.size() - signal.zeros << " samples of " << options.signal.request.signal
      << " + " << signal.zeros << " zeros, " << options.overflow << " on overflow.\n";
  std::uint64_t total = 0;
  std::string perSection;
  for (std::size_t i = 0; i < result.overflows.size(); ++i) {
    if (result.overflows[i] == 0) continue;
    total += result.overflows[i];
    perSection += (perSection.empty() ? "" : ", ") + std::string("section ") + std::to_string(i) +
                  ": " + std::to_string(result.overflows[i]);
  }
  out << "Overflows: " << (total == 0 ? std::string("none") : perSection) << ".\n";
  out << "Against the ideal cascade: SNR ";
  if (std::isfinite(accuracy.snrDb)) {
    out << fixed(accuracy.snrDb, 2) << " dB";
  } else {
    out << (accuracy.snrDb > 0 ? "unbounded (no error)" : "undefined (no signal)");
  }
  out << ", largest error " << fixed(accuracy.largestError, 3) << " output steps.\n";
  out << "Limit cycle: ";
  if (!cycle.checked) {
    out << "not checked (append zeros with --zeros).\n";
  } else if (cycle.settled) {
    out << "none, the output settles at 0.\n";
  } else if (cycle.present) {
    out << "present, period " << cycle.period << ", peak code " << cycle.peak << ".\n";
  } else {
    out << "none seen, but the output has not settled after " << signal.zeros
        << " zeros (peak code " << cycle.peak << "); append more.\n";
  }
  return kExitOk;
}

}  // namespace iir::cli
