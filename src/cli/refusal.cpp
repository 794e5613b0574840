/*
 * Reports a Refusal in the two shapes the batch commands use: one line on standard error, plus a
 * help hint for usage errors, and, when asked, a JSON object on standard output, which is written
 * first.
 */
#include "cli/refusal.hpp"

#include <nlohmann/json.hpp>

#include "cli/exit_codes.hpp"

namespace iir::cli {

int sayRefusal(const Refusal& refusal, const std::string& command, std::ostream& err) {
  // The separator appears only when both alert and reason are non-empty, so an empty alert gives
  // "iirdesign simulate: reason".
  err << "iirdesign " << command << ": " << refusal.alert
      << (refusal.alert.empty() || refusal.reason.empty() ? "" : ": ") << refusal.reason << '\n';
  if (refusal.exitCode == kExitUsage) {
    err << "Run 'iirdesign " << command << " --help' for the options.\n";
  }
  return refusal.exitCode;
}

std::string refusalJson(const Refusal& refusal) {
  nlohmann::ordered_json error;
  error["exit"] = refusal.exitCode;
  // An empty alert becomes JSON null rather than an empty string.
  error["alert"] = refusal.alert.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(refusal.alert);
  error["reason"] = refusal.reason;
  if (!refusal.option.empty()) error["option"] = refusal.option;
  nlohmann::ordered_json json;
  json["error"] = error;
  // Texts from the command line may hold any bytes; keep the JSON valid.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int refuse(const Refusal& refusal, const std::string& command, bool json, std::ostream& out,
           std::ostream& err) {
  if (json) out << refusalJson(refusal) << '\n';
  return sayRefusal(refusal, command, err);
}

}  // namespace iir::cli
