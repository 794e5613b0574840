/*
 * Turns exit codes into the words shown in the subcommands' help, and joins a subcommand's codes
 * into one wrapped paragraph.
 */
#include "cli/exit_codes.hpp"

namespace iir::cli {

std::string exitCodeMeaning(int code) {
  switch (code) {
    case kExitOk:
      return "done";
    case kExitContradiction:
      return "contradictory values";
    case kExitRefused:
      return "more than 20 sections";
    case kExitNoResponse:
      return "word length too short for the filter";
    case kExitWordLength:
      return "no word length up to 63 meets the mask";
    case kExitUsage:
      return "usage";
    case kExitDataError:
      return "bad input data";
    case kExitCantCreate:
      return "a file could not be written";
    case kExitIoError:
      return "standard output could not be written";
    default:
      return "";
  }
}

std::string exitCodesHelp(std::initializer_list<int> codes) {
  constexpr std::size_t kWidth = 80;
  std::string text = "Exit codes:";
  std::size_t lineStart = 0;
  std::size_t left = codes.size();
  // lineStart marks where the current line begins. An item that would push that line past 80
  // columns starts a new line without its leading space. The last item ends with a period, every
  // other with a comma.
  for (int code : codes) {
    std::string item = " " + std::to_string(code) + " " + exitCodeMeaning(code);
    item += --left == 0 ? "." : ",";
    if (text.size() - lineStart + item.size() > kWidth) {
      text += '\n';
      lineStart = text.size();
      item.erase(0, 1);
    }
    text += item;
  }
  return text;
}

}  // namespace iir::cli
