// The batch plot command run in-process, as `iirdesign plot <args…>`.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/plot_command.hpp"

namespace iir::testing {

struct BatchRun {
  int code;
  std::string out;
  std::string err;
};

inline BatchRun runPlot(std::vector<std::string> args) {
  args.insert(args.begin(), "plot");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  std::ostringstream out, err;
  const int code = cli::runPlotBatch(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

}  // namespace iir::testing
