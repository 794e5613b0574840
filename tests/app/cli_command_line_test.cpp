// The options of the full-screen program as the command line sets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/design_command.hpp"

namespace iir::cli {
namespace {

// Prepends the program name and builds a null-terminated argv whose pointers stay valid because
// args outlives the call; argc leaves out the null.
CommandLineOutcome parse(std::vector<std::string> args) {
  args.insert(args.begin(), "iirdesign");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return handleCommandLine(static_cast<int>(args.size()), argv.data());
}

// No exit code means the command line asks for the full-screen program, with these defaults in its
// options.
TEST(CliCommandLine, NoSubcommandStartsTheProgramWithDefaults) {
  CommandLineOutcome outcome = parse({});
  EXPECT_FALSE(outcome.exitCode.has_value());
  EXPECT_EQ(outcome.application.printerPath, "/dev/lp0");
  EXPECT_EQ(outcome.application.graphics, GraphicsBackend::Auto);
  EXPECT_FALSE(outcome.application.ega);
}

TEST(CliCommandLine, ProgramOptionsReachTheApplication) {
  struct Case {
    const char* graphics;
    GraphicsBackend backend;
  } cases[] = {{"sixel", GraphicsBackend::Sixel},
               {"kitty", GraphicsBackend::Kitty},
               {"text", GraphicsBackend::Text},
               {"auto", GraphicsBackend::Auto}};
  // The same flags are parsed once per backend name; only the backend differs.
  for (const Case& c : cases) {
    CommandLineOutcome outcome =
        parse({"--printer", "/tmp/printout", "--graphics", c.graphics, "--ega"});
    EXPECT_FALSE(outcome.exitCode.has_value()) << c.graphics;
    EXPECT_EQ(outcome.application.printerPath, "/tmp/printout");
    EXPECT_EQ(outcome.application.graphics, c.backend) << c.graphics;
    EXPECT_TRUE(outcome.application.ega);
  }
  // An unknown backend name stops at parsing with the usage exit code.
  EXPECT_EQ(parse({"--graphics", "cga"}).exitCode, std::optional<int>(kExitUsage));
}

}  // namespace
}  // namespace iir::cli
