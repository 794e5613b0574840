// Why a batch command stops without doing what it was asked: one value that
// every command says the same way, on standard error and, with --json, as an
// object on standard output for scripts.
#pragma once

#include <ostream>
#include <string>

namespace iir::cli {

struct Refusal {
  int exitCode = 0;
  std::string alert;   // the full-screen program's own alert text, if it has one
  std::string reason;  // the rule that failed, in words
  std::string option;  // the option to blame, if one is
};

// The refusal on err, in the command's name: "iirdesign design: Противоречие
// в данных: Fp must lie below Fa for a low-pass"; a usage error adds a line
// that points to the command's help. Returns the exit code.
int sayRefusal(const Refusal& refusal, const std::string& command, std::ostream& err);

// {"error": {"exit": N, "alert": "..." or null, "reason": "...", "option":
// "--fp"}}, option only where one is to blame; one line, no newline.
std::string refusalJson(const Refusal& refusal);

// sayRefusal, and with json the object on out too.
int refuse(const Refusal& refusal, const std::string& command, bool json, std::ostream& out,
           std::ostream& err);

}  // namespace iir::cli
