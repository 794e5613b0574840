#include "cli/signal_options.hpp"

#include <CLI/CLI.hpp>

#include "cli/exit_codes.hpp"
#include "cli/spec_options.hpp"

namespace iir::cli {

// Enough for any test bench, and a bound on the memory a typo can ask for.
constexpr int kMostSamples = 10'000'000;

const char* const kSignalHelp =
    "Signals (B-bit codes; A scales the largest code 2^(B-1) - 1):\n"
    "  impulse     the amplitude code, then zeros\n"
    "  step        the amplitude code on every sample\n"
    "  sine:F      round(A * (2^(B-1) - 1) * sin(pi * F * n)), F a fraction of Nyquist\n"
    "  file:PATH   one integer code per line (the file sets the number of samples)";

void addSignalOptions(CLI::App& command, SignalOptions& options) {
  decimalInteger(*command.add_option("--data-bits", options.dataBits, "Data word length B, 2..32")
                      ->capture_default_str());
  command.get_option("--data-bits")->check(CLI::Range(2, 32));
  command.add_option("--signal", options.request.signal,
                     "Input signal: impulse, step, sine:F or file:PATH")
      ->capture_default_str();
  command.add_option("--amplitude", options.request.amplitude, "Amplitude A in (0, 1]")
      ->capture_default_str();
  decimalInteger(*command.add_option("--samples", options.request.samples,
                                     "Number of signal samples N")
                      ->capture_default_str());
  command.get_option("--samples")->check(CLI::Range(0, kMostSamples));
  decimalInteger(*command.add_option("--zeros", options.request.zeros,
                                     "Zero samples Z appended after the signal (for the "
                                     "limit-cycle check)")
                      ->capture_default_str());
  command.get_option("--zeros")->check(CLI::Range(0, kMostSamples));
}

int signalFromOptions(const SignalOptions& options, hw::Signal& signal, std::ostream& err,
                      const std::string& command) {
  signal = hw::makeSignal(options.request, options.dataBits);
  switch (signal.error) {
    case hw::SignalError::None:
      return kExitOk;
    case hw::SignalError::Usage:
      return usageError(err, command, signal.message);
    case hw::SignalError::Data:
    case hw::SignalError::NoInput:
      return sayRefusal({kExitDataError, "", signal.message, ""}, command, err);
  }
  return kExitDataError;
}

}  // namespace iir::cli
