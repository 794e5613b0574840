// `make install` into a scratch DESTDIR and `make uninstall` from it: the
// manual page as man renders it, the bash completion as an interactive bash
// finds and uses it through bash-completion's own loader, the Python module
// where Debian's python3 imports it, and nothing left behind afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.hpp"
#include "pty_screen.hpp"

namespace iir::test {
namespace {

namespace fs = std::filesystem;

struct Shell {
  int code = -1;
  std::string out;  // stdout and stderr together
};

// Runs a command line of our own making (the paths are this test's).
Shell shell(const std::string& command) {
  Shell result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.out.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> filesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).string());
  }
  return files;
}

TEST(Install, InstallsWhatAWorkstationUsesAndUninstallsAllOfIt) {
  TempDir stage;
  ASSERT_FALSE(stage.path().empty());
  const fs::path build = fs::path(IIR_BINARY).parent_path();
  const std::string make = "make --no-print-directory -C '" + std::string(IIR_SOURCE_DIR) +
                           "' BUILD='" + build.string() + "' DESTDIR='" + stage.path().string() +
                           "' PREFIX=/usr/local ";
  const Shell installed = shell(make + "install-built");
  ASSERT_EQ(installed.code, 0) << installed.out;

  const fs::path prefix = stage.path() / "usr/local";
  for (const char* file :
       {"bin/iirdesign", "share/man/man1/iirdesign.1",
        "share/bash-completion/completions/iirdesign", "share/zsh/site-functions/_iirdesign"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file << '\n' << installed.out;
  }
  EXPECT_NE(fs::status(prefix / "bin/iirdesign").permissions() & fs::perms::owner_exec,
            fs::perms::none);

  // The manual page, rendered: every section the help texts give it.
  const Shell page = shell("MANWIDTH=200 MANPAGER=cat man -l '" +
                           (prefix / "share/man/man1/iirdesign.1").string() + "'");
  EXPECT_EQ(page.code, 0) << page.out;
  for (const char* text :
       {"NAME", "iirdesign - design recursive (IIR) digital filters for fixed-point hardware",
        "SYNOPSIS", "OPTIONS", "COMMANDS", "iirdesign design", "iirdesign simulate", "--approx",
        "--spec FILE", "EXIT STATUS", "64     usage", "73     a file could not be written", "FILES",
        "iirdesign design|hdl|plot|simulate|export --spec", "EXAMPLES",
        "iirdesign hdl --lang verilog --out filter"}) {
    EXPECT_NE(page.out.find(text), std::string::npos) << text << '\n' << page.out;
  }
  EXPECT_EQ(page.out.find("warning"), std::string::npos) << page.out;

  // The completion in an interactive bash, found where bash-completion looks.
  {
    TempDir home;  // bash's history and the like stay out of the stage
    PtyScreen bash({"/bin/bash", "--norc", "--noprofile", "-i"}, 25, 100,
                   {"PS1=$ ", "PATH=" + (prefix / "bin").string() + ":/usr/bin:/bin",
                    "XDG_DATA_DIRS=" + (prefix / "share").string(), "HOME=" + home.path().string(),
                    "INPUTRC=/dev/null"},
                   home.path().string());
    bash.type(". /usr/share/bash-completion/bash_completion\n");
    bash.settle();
    bash.type("iirdesign d");
    bash.press(Key::Tab);
    EXPECT_TRUE(bash.waitFor("$ iirdesign design ")) << bash.text();
    bash.type("--approx ");
    bash.press(Key::Tab);
    bash.press(Key::Tab);
    EXPECT_TRUE(bash.waitFor("chebyshev")) << bash.text();
    const std::string screen = bash.text();
    EXPECT_NE(screen.find("butterworth"), std::string::npos) << screen;
    EXPECT_NE(screen.find("elliptic"), std::string::npos) << screen;
    bash.sendRaw(
        "\x15"
        "exit\n");
    bash.waitExit();
  }

  // The Python module, when this build made one, imports from where it went.
  if (fs::exists(build / "python")) {
    const Shell python = shell("cd / && PYTHONPATH=\"$(echo '" + prefix.string() +
                               "'/lib/python3*/dist-packages)\" /usr/bin/python3 -c "
                               "'import iirdesign; print(iirdesign.__file__)'");
    EXPECT_EQ(python.code, 0) << python.out;
    EXPECT_EQ(python.out.rfind(prefix.string(), 0), 0u) << python.out;
  }

  const Shell removed = shell(make + "uninstall");
  EXPECT_EQ(removed.code, 0) << removed.out;
  EXPECT_EQ(filesUnder(stage.path()), std::vector<std::string>{}) << removed.out;
  // A second uninstall has nothing to remove and says so.
  EXPECT_NE(shell(make + "uninstall").code, 0);
}

}  // namespace
}  // namespace iir::test
