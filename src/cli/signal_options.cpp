/*
 * Registers the test-signal options on a subcommand and turns them into a signal. The signal is
 * built either as codes held in memory or as a source that yields them one at a time. Both paths
 * first refuse --samples together with a file signal. They then hand the request and data width to
 * the hardware signal maker and turn its error kind into an exit code, with the message on err.
 */
#include "cli/signal_options.hpp"

#include <CLI/CLI.hpp>

#include "cli/exit_codes.hpp"
#include "cli/spec_options.hpp"

namespace iir::cli {

using hw::kMostSamples;

const char* const kSignalHelp =
    "Signals (B-bit codes; A scales the largest code 2^(B-1) - 1):\n"
    "  impulse     the amplitude code, then zeros\n"
    "  step        the amplitude code on every sample\n"
    "  sine:F      round(A * (2^(B-1) - 1) * sin(pi * F * n)), F a fraction of Nyquist\n"
    "  file:PATH   one integer code per line (the file sets the number of samples;\n"
    "              at most 10000000 lines of at most 64 characters)";

void addSignalOptions(CLI::App& command, SignalOptions& options) {
  decimalInteger(command.add_option("--data-bits", options.dataBits, "Data word length B, 2..32")
                     ->capture_default_str())
      ->check(CLI::Range(2, 32));
  command
      .add_option("--signal", options.request.signal,
                  "Input signal: impulse, step, sine:F or file:PATH")
      ->capture_default_str();
  command.add_option("--amplitude", options.request.amplitude, "Amplitude A in (0, 1]")
      ->capture_default_str();
  // The each callback runs only when --samples is parsed from the command line, not for the
  // captured default, so samplesGiven tells a given value from the default.
  decimalInteger(
      command.add_option("--samples", options.request.samples, "Number of signal samples N")
          ->capture_default_str()
          ->each([&options](const std::string&) { options.samplesGiven = true; }))
      ->check(CLI::Range(0, kMostSamples));
  decimalInteger(command
                     .add_option("--zeros", options.request.zeros,
                                 "Zero samples Z appended after the signal (for the "
                                 "limit-cycle check)")
                     ->capture_default_str())
      ->check(CLI::Range(0, kMostSamples));
}

namespace {

// Usage errors go through usageError, while Data and NoInput both become a data-error refusal with
// no alert text; the final return covers an error value outside the listed cases.
template <typename Made>
int report(const Made& made, std::ostream& err, const std::string& command) {
  switch (made.error) {
    case hw::SignalError::None:
      return kExitOk;
    case hw::SignalError::Usage:
      return usageError(err, command, made.message);
    case hw::SignalError::Data:
    case hw::SignalError::NoInput:
      return sayRefusal({kExitDataError, "", made.message, ""}, command, err);
  }
  return kExitDataError;
}

bool samplesWithFile(const SignalOptions& options) {
  // rfind with position 0 is a prefix test, so only a signal text beginning with "file:" counts.
  return options.samplesGiven && options.request.signal.rfind("file:", 0) == 0;
}

constexpr const char* kSamplesWithFile =
    "--samples does not apply to file: (the file sets the number of samples)";

}  // namespace

int signalFromOptions(const SignalOptions& options, hw::Signal& signal, std::ostream& err,
                      const std::string& command) {
  // This check comes before makeSignal, so a file is not read for a request that is refused
  // anyway.
  if (samplesWithFile(options)) return usageError(err, command, kSamplesWithFile);
  signal = hw::makeSignal(options.request, options.dataBits);
  return report(signal, err, command);
}

int signalFromOptions(const SignalOptions& options, hw::SignalSource& signal, std::ostream& err,
                      const std::string& command) {
  if (samplesWithFile(options)) return usageError(err, command, kSamplesWithFile);
  signal = hw::openSignal(options.request, options.dataBits);
  return report(signal, err, command);
}

}  // namespace iir::cli
