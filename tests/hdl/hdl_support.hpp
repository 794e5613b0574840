// Shared helpers of the HDL tests: designs, scratch directories and running
// the real tools (Icarus Verilog, GHDL, Yosys) on the generated files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "design/filter_record.hpp"
#include "engine/design_filter.hpp"
#include "hardware/hdl_generator.hpp"
#include "realise/realise.hpp"
#include "support/files.hpp"

namespace iir::hdltest {

namespace fs = std::filesystem;

struct ToolRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs a shell command line in dir.
inline ToolRun runIn(const fs::path& dir, const std::string& command) {
  std::string line = "cd '" + dir.string() + "' && { " + command + " ; } 2>&1";
  ToolRun run;
  FILE* pipe = ::popen(line.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.output.append(buffer.data(), got);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Whether a program is on the PATH; the tests need the real tools, which
// scripts/setup.sh installs.
inline bool haveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
#define IIR_REQUIRE_TOOL(name) \
  ASSERT_TRUE(::iir::hdltest::haveTool(name)) << (name) << " is missing: run scripts/setup.sh"

// A fresh directory, removed when the test passed (kept for a look otherwise).
class ScratchDir : public ::iir::testing::ScratchFolder {
 public:
  ScratchDir() : ScratchFolder("iir_hdl_", Keep::onFailure) {}
};

inline void writeFiles(const fs::path& dir, const std::vector<hw::HdlFile>& files) {
  for (const hw::HdlFile& file : files)
    std::ofstream(dir / file.name, std::ios::binary) << file.text;
}

using ::iir::testing::slurp;

// The specifications of the tables: one per filter type, edges as fractions of Fн.
inline Edges edgesOf(FilterType type) {
  switch (type) {
    case FilterType::LowPass:
      return {0.3L, 0, 0.2L, 0};
    case FilterType::HighPass:
      return {0.2L, 0, 0.3L, 0};
    case FilterType::BandPass:
      return {0.2L, 0.6L, 0.3L, 0.5L};
    case FilterType::BandStop:
      return {0.3L, 0.5L, 0.2L, 0.6L};
  }
  return {};
}

inline FilterRecord designed(Approximation approximation, FilterType type, Edges edges, Real ap,
                             Real aa, int wordLength) {
  FilterRecord record = designFilter(approximation, type, edges, ap, aa);
  if (!record.refused()) record = quantised(record, wordLength);
  return record;
}

// The testbench of the design `name` in dir, run in Icarus Verilog or GHDL.
inline ToolRun runVerilog(const fs::path& dir, const std::string& name = hw::kHdlDefaultName) {
  return runIn(dir,
               "iverilog -g2005 -Wall -o tb.vvp " + name + ".v tb_" + name + ".v && vvp -n tb.vvp");
}

inline ToolRun runVhdl(const fs::path& dir, const std::string& name = hw::kHdlDefaultName) {
  return runIn(dir, "ghdl -a --std=08 " + name + ".vhd tb_" + name +
                        ".vhd && ghdl -e --std=08 tb_" + name + " && ghdl -r --std=08 tb_" + name +
                        " --ieee-asserts=disable-at-0");
}

// The testbench of the design `name` in dir, in the language's simulator.
inline ToolRun runTestbench(hw::HdlLanguage language, const fs::path& dir,
                            const std::string& name = hw::kHdlDefaultName) {
  return language == hw::HdlLanguage::Verilog ? runVerilog(dir, name) : runVhdl(dir, name);
}

// `iirdesign hdl arguments`, the real binary, run in dir.
inline ToolRun iirdesign(const ScratchDir& dir, const std::string& arguments) {
  return runIn(dir.path(), std::string(IIR_BINARY) + " hdl " + arguments);
}

// A table's cases that are also simulated in GHDL (its elaboration is the
// slow part), and a case's name as its test's name.
template <typename Case, std::size_t N>
std::vector<Case> vhdlCases(const Case (&cases)[N]) {
  std::vector<Case> chosen;
  for (const Case& c : cases)
    if (c.vhdl) chosen.push_back(c);
  return chosen;
}

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Every warning GHDL's analyser knows (this GHDL has no -Wall: its warnings
// one by one).
inline const char* const kGhdlWarnings =
    "-Wbinding -Wreserved -Wlibrary -Wvital-generic -Wdelayed-checks -Wbody -Wspecs -Wunused "
    "-Wnested-comment -Wparenthesis -Wshared -Wruntime-error -Wstatic -Wuseless -Wport -Wpure "
    "-Wanalyze-assert -Whide -Wattribute -Wdirective -Wdefault-binding -Wpragma";

}  // namespace iir::hdltest
