// The layering of the sources: each folder under src/ includes only the
// folders its row allows (and its own). The rows form no loop, so every
// dependency runs one way: engine layers at the bottom, the application's
// assembly and the command line at the top.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using Rows = std::map<std::string, std::set<std::string>>;

// Each folder and the folders it may include besides itself.
const Rows& allowed() {
  static const Rows rows = [] {
    const std::set<std::string> engine = {"core", "design", "realise", "engine"};
    auto with = [](std::set<std::string> base, std::initializer_list<const char*> more) {
      for (const char* m : more) base.insert(m);
      return base;
    };
    Rows r;
    r["core"] = {};
    r["design"] = {"core"};
    r["realise"] = {"core", "design"};
    r["engine"] = {"core", "design", "realise"};
    r["hardware"] = engine;
    r["specification"] = engine;
    r["report_text"] = {"core", "design"};
    r["device"] = {};
    r["gfx"] = {"core"};
    r["gfx/tools"] = {};
    r["tui"] = {"core"};
    r["session"] = with(engine, {"specification", "device", "report_text", "gfx"});
    r["plots"] = with(engine, {"specification", "gfx", "session"});
    r["cli"] =
        with(engine, {"specification", "gfx", "session", "plots", "report_text", "hardware"});
    r["shell"] = with(engine, {"specification", "tui", "gfx", "session"});
    r["input"] = with(engine, {"specification", "tui", "gfx", "shell", "session"});
    r["reports"] =
        with(engine, {"specification", "tui", "gfx", "shell", "session", "device", "report_text"});
    r["plot_screens"] = with(engine, {"specification", "tui", "gfx", "shell", "session", "device",
                                      "plots", "reports", "report_text"});
    r["app"] = with(engine, {"specification", "tui", "gfx", "shell", "session", "input", "device",
                             "reports", "report_text", "plots", "plot_screens", "hardware"});
    r["python"] = with(engine, {"specification", "hardware"});  // the Python module
    r[""] = {"cli", "app"};                                     // main.cpp
    return r;
  }();
  return rows;
}

// The folder of an included path: "report_text/cp866.hpp" is in report_text,
// "gfx/tools/x.hpp" in gfx/tools.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

TEST(Layering, TheRowsFormNoLoop) {
  const Rows& rows = allowed();
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::function<void(const std::string&, std::string)> visit = [&](const std::string& folder,
                                                                   std::string path) {
    path += " -> " + folder;
    if (state[folder] == 1) {
      ADD_FAILURE() << "loop:" << path;
      return;
    }
    if (state[folder] == 2) return;
    state[folder] = 1;
    const auto row = rows.find(folder);
    ASSERT_NE(row, rows.end()) << folder << " has no row";
    for (const std::string& next : row->second) visit(next, path);
    state[folder] = 2;
  };
  for (const auto& [folder, unused] : rows) visit(folder, "");
}

// Everything a folder reaches through its row and the rows below it.
std::set<std::string> reachableFrom(const std::string& folder) {
  std::set<std::string> seen;
  std::function<void(const std::string&)> visit = [&](const std::string& f) {
    const auto row = allowed().find(f);
    if (row == allowed().end()) return;
    for (const std::string& next : row->second)
      if (seen.insert(next).second) visit(next);
  };
  visit(folder);
  return seen;
}

// The batch commands and the plots run without a terminal: nothing they use,
// however far down, is the text-UI layer or the full-screen program.
TEST(Layering, TheBatchCommandsAndThePlotsReachNoTextUi) {
  for (const char* folder : {"plots", "cli", "session", "python"}) {
    const std::set<std::string> reached = reachableFrom(folder);
    for (const char* ui : {"tui", "shell", "input", "reports", "plot_screens", "app"})
      EXPECT_EQ(reached.count(ui), 0u) << "src/" << folder << " reaches src/" << ui;
  }
}

TEST(Layering, EveryFolderIncludesOnlyWhatItsRowAllows) {
  const fs::path src = fs::path(IIR_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    ++files;
    const std::string folder = fs::relative(entry.path().parent_path(), src).generic_string();
    const std::string self = folder == "." ? std::string() : folder;
    const auto row = allowed().find(self);
    if (row == allowed().end()) {
      ADD_FAILURE() << "src/" << self << " has no row in the layering table";
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string target = folderOf(match[1].str());
      // A file next to the includer (the generated font table) is its own.
      if (target.empty() || target == self) continue;
      EXPECT_TRUE(row->second.count(target) != 0)
          << fs::relative(entry.path(), src).generic_string() << ":" << number << " includes "
          << match[1].str() << ", but src/" << (self.empty() ? "." : self) << " may not use src/"
          << target;
    }
  }
  EXPECT_GT(files, 100) << "the sources were not found under " << src;
}

}  // namespace
