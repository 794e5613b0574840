/*
 * Registers the simulate subcommand and runs a design's distributed-arithmetic cascade on a test
 * signal. runSimulate designs from the options and passes the record to simulateRecord. That
 * function opens the signal as a source, steps the bit-true model and the ideal cascade side by
 * side over every sample, and measures how far apart they are. It keeps only what the limit-cycle
 * check needs: a copy of the model at the tail's start, the first tail outputs and the peak.
 * Results go out as a text summary or as one JSON object whose input and output arrays are
 * streamed rather than built in memory.
 */
#include "cli/simulate_command.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/exit_codes.hpp"
#include "cli/refusal.hpp"
#include "hardware/da_cascade.hpp"

namespace iir::cli {

namespace {

std::string fixed(Real value, int decimals) {
  char text[64];
  // Fixed notation with `decimals` digits after the point, e.g. fixed(3.14159, 2) gives "3.14".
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
                     "output, overflows, snr_db, largest_error, limit_cycle, peak_gains (a "
                     "refusal as {\"error\": ...})");
  simulate->footer(
      std::string("The model works as the hardware does: B-bit two's-complement data, one ROM\n"
                  "word per bit position, an exact sum rounded half up to B bits, then saturated\n"
                  "or wrapped. This is the reference model of the generated HDL: the ROM words\n"
                  "(not the coefficient table of `export --format sos` or `c`) are what the\n"
                  "hardware adds up, each multi-bit entry rounded on its own, so no linear\n"
                  "filter reproduces it bit for bit. It reports the headroom (the largest gain\n"
                  "of each partial cascade to a full-scale input, the sum of |impulse response|\n"
                  "of the ROM's filter), the overflows of every section, the SNR and largest\n"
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
    // A failed design still yields one JSON refusal line on out when --json is set, so scripts
    // always get an object.
    if (options.json) out << refusalJson(design.refusal) << '\n';
    return design.exitCode;
  }
  return simulateRecord(*design.record, options, out, err);
}

namespace {

// Integers for a JSON array, written through a buffer.
class IntegerArray {
 public:
  // Text collects in buffer_ and reaches the stream only once it passes kFlushAt bytes or at
  // close, which must be called to emit the rest and the closing bracket.
  explicit IntegerArray(std::ostream& out) : out_(out) { buffer_ += '['; }
  void add(std::int64_t v) {
    if (!first_) buffer_ += ',';
    first_ = false;
    char digits[24];
    // 24 bytes hold any int64 in decimal (at most 20 characters with the sign), so the conversion
    // cannot run out of room.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    buffer_.append(digits, end);
    if (buffer_.size() > kFlushAt) flush();
  }
  void close() {
    buffer_ += ']';
    flush();
  }

 private:
  // 65536 bytes; the buffer is flushed after the add that pushes it past this size.
  static constexpr std::size_t kFlushAt = 1 << 16;
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }
  std::ostream& out_;
  std::string buffer_;
  bool first_ = true;
};

// A JSON object's text without its braces.
std::string members(const nlohmann::ordered_json& j) {
  // dump gives "{...}", and dropping the first and last characters lets these keys be spliced into
  // an object whose arrays are written separately.
  const std::string text = j.dump();
  return text.substr(1, text.size() - 2);
}

}  // namespace

nlohmann::ordered_json peakGainsJson(const std::vector<hw::PeakGain>& gains) {
  nlohmann::ordered_json j;
  auto values = nlohmann::ordered_json::array();
  bool complete = true;
  for (const hw::PeakGain& g : gains) {
    values.push_back(nlohmann::ordered_json(jsonReal(g.gain)));
    // The flag is the AND over all partial cascades, so an empty list gives an empty array and
    // true.
    complete = complete && g.complete;
  }
  j["peak_gains"] = values;
  j["peak_gains_complete"] = complete;
  return j;
}

int simulateRecord(const FilterRecord& record, const SimulateOptions& options, std::ostream& out,
                   std::ostream& err) {
  hw::SignalSource signal;
  const int signalCode = signalFromOptions(options.signal, signal, err, options.command);
  if (signalCode != kExitOk) {
    // The JSON refusal carries no alert and uses the source's message; the text reason has already
    // gone to err through signalFromOptions.
    if (options.json) out << refusalJson({signalCode, "", signal.message, ""}) << '\n';
    return signalCode;
  }

  const int B = options.signal.dataBits;
  const hw::DaCascade cascade = hw::daCascade(record);
  const hw::Overflow overflow =
      options.overflow == "wrap" ? hw::Overflow::Wrap : hw::Overflow::Saturate;
  const std::vector<hw::PeakGain> gains = hw::partialCascadeGains(cascade);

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
    // The opening keys are written before the pass, so that the input array and then the output
    // array can be streamed inside the same object.
    out << '{' << members(j) << ",\"input\":";
    IntegerArray input(out);
    for (std::size_t n = 0; n < signal.size(); ++n) input.add(signal[n]);
    input.close();
    out << ",\"output\":";
  }

  // One pass: the bit-true model, the ideal cascade and the accuracy, with
  // the limit-cycle tail's start kept (the model as it stood, the first
  // outputs and the peak) rather than the whole output.
  hw::BitTrueCascade model(cascade, B, overflow);
  hw::IdealCascade ideal(cascade, B);
  hw::AccuracyMeter meter(B);
  const std::size_t count = signal.size();
  // If tailStart is not below count, the loop never reaches it, atTail stays empty and a default
  // LimitCycle is reported.
  const std::size_t tailStart = count - hw::limitCycleTailLength(signal.zeros);
  const std::size_t headLength = hw::limitCycleHeadLength(signal.zeros);
  std::optional<hw::BitTrueCascade> atTail;
  std::vector<std::int32_t> head;
  head.reserve(headLength);
  std::int64_t tailPeak = 0;
  std::optional<IntegerArray> output;
  if (options.json) output.emplace(out);
  for (std::size_t n = 0; n < count; ++n) {
    const std::int64_t code = signal[n];
    // The copy is taken before sample n is stepped, so it holds the model's state at the tail's
    // start, which is what findLimitCycle receives.
    if (n == tailStart) atTail.emplace(model);
    const std::int64_t y = model.step(code);
    // Both cascades get the same code, and the meter compares the bit-true output with the ideal
    // one sample by sample.
    meter.add(y, ideal.step(code));
    if (n >= tailStart) {
      // This is the absolute value of the output, e.g. y = -7 raises the peak to 7.
      tailPeak = std::max(tailPeak, y < 0 ? -y : y);
      if (head.size() < headLength) head.push_back(static_cast<std::int32_t>(y));
    }
    if (output) output->add(y);
  }
  const hw::Accuracy accuracy = meter.result();
  const hw::LimitCycle cycle =
      atTail ? hw::findLimitCycle(*atTail, signal.zeros, tailPeak, head) : hw::LimitCycle{};
  const std::vector<std::uint64_t>& overflows = model.overflows();

  if (options.json) {
    output->close();
    nlohmann::ordered_json j;
    j["overflows"] = overflows;
    j["snr_db"] = jsonReal(accuracy.snrDb);
    j["largest_error"] = jsonReal(accuracy.largestError);
    j["limit_cycle"] = {{"checked", cycle.checked},
                        {"settled", cycle.settled},
                        {"present", cycle.present},
                        {"period", cycle.period},
                        {"peak", cycle.peak}};
    j.update(peakGainsJson(gains));
    // The remaining keys follow the closed output array, and the object ends with a newline.
    out << ',' << members(j) << "}\n";
    return kExitOk;
  }

  out << "Simulated " << cascade.sections.size() << " sections: W = " << cascade.wordLength
      << " bits (Er = " << cascade.romIntegerBits << "), B = " << B << " data bits, "
      << signal.samples << " samples of " << options.signal.request.signal << " + " << signal.zeros
      << " zeros, " << options.overflow << " on overflow.\n";
  out << hw::peakGainsLine(gains) << '\n';
  std::uint64_t total = 0;
  std::string perSection;
  for (std::size_t i = 0; i < overflows.size(); ++i) {
    // Sections without overflows are left out, e.g. counts {0, 3, 0, 1} print "section 1: 3,
    // section 3: 1", and all zeros print "none".
    if (overflows[i] == 0) continue;
    total += overflows[i];
    perSection += (perSection.empty() ? "" : ", ") + std::string("section ") + std::to_string(i) +
                  ": " + std::to_string(overflows[i]);
  }
  out << "Overflows: " << (total == 0 ? std::string("none") : perSection) << ".\n";
  out << "Against the ideal cascade: SNR ";
  if (std::isfinite(accuracy.snrDb)) {
    out << fixed(accuracy.snrDb, 2) << " dB";
  } else {
    // A non-finite SNR that is positive means there was no error; anything else, NaN included
    // since NaN > 0 is false, reads as no signal.
    out << (accuracy.snrDb > 0 ? "unbounded (no error)" : "undefined (no signal)");
  }
  out << ", largest error " << fixed(accuracy.largestError, 3) << " output steps.\n";
  out << "Limit cycle: ";
  // The order matters: settled is tested before present, and the last branch is a tail that
  // neither settled nor showed a cycle.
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
