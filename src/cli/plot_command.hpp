// `iirdesign plot …`: the plots of a design written as PNG files, without
// the full-screen program.
#pragma once

namespace iir::cli {

// Runs the plot subcommand. argv[0] is "plot" and argv[1..argc-1] are the
// arguments after it, as a program's main receives them; returns the exit code.
int runPlotCommand(int argc, char** argv);

}  // namespace iir::cli
