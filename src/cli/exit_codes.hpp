// The exit codes of every batch subcommand, and the one text that explains
// them in the subcommands' help.
#pragma once

#include <initializer_list>
#include <string>

namespace iir::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitContradiction = 2;  // the values contradict each other
inline constexpr int kExitRefused = 3;        // more than 20 sections
inline constexpr int kExitNoResponse = 4;     // word length too short: the response never changes
inline constexpr int kExitWordLength = 5;     // no word length up to 63 meets the mask
inline constexpr int kExitUsage = 64;         // bad command line (sysexits EX_USAGE)
inline constexpr int kExitDataError = 65;     // bad input data (EX_DATAERR)
inline constexpr int kExitCantCreate = 73;    // an output file could not be written (EX_CANTCREAT)
inline constexpr int kExitIoError = 74;       // standard output could not be written (EX_IOERR)

// What each code means, as the help prints it ("3 more than 20 sections").
std::string exitCodeMeaning(int code);

// "Exit codes: 0 …, 2 …, 64 usage." for the codes a subcommand can return,
// wrapped to fit the help's width.
std::string exitCodesHelp(std::initializer_list<int> codes);

}  // namespace iir::cli
