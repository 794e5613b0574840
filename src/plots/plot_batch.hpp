// `iirdesign plot magnitude|step|impulse|phase|group-delay|pole-zero …`: a
// design's plots written as PNG files (the first three page for page what the
// full-screen program shows) and their points as CSV.
#pragma once

#include <ostream>
#include <string>

namespace iir::plots {

// Exit codes beyond those of the batch design (0, 2, 3, 64).
inline constexpr int kExitWordTooShort = 4;  // the time response never changed
inline constexpr int kExitCannotWrite = 73;  // a PNG file could not be written (EX_CANTCREAT)

// argv[0] is "plot"; the rest are the arguments after it. Reports on out
// which files were written, errors on err; returns the exit code.
int runPlotBatch(int argc, char** argv, std::ostream& out, std::ostream& err);

// The file of page `page` (1-based) of `pages`: `file` itself for a single
// page, else `file` with "-<page>" before its extension `ext` (added if
// missing).
std::string pagePath(const std::string& file, int page, int pages, const std::string& ext = ".png");

}  // namespace iir::plots
