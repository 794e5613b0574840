// iirdesign: recursive digital filter design for fixed-point hardware.
#include "cli/command_line.hpp"
#include "app/application.hpp"

int main(int argc, char** argv) {
  iir::cli::CommandLineOutcome outcome = iir::cli::handleCommandLine(argc, argv);
  if (outcome.exitCode) return *outcome.exitCode;
  return iir::runApplication(outcome.application);
}
