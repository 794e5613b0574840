// Whole-screen golden files: the 25 rows of a screen as UTF-8 text, one row a
// line, kept under tests/golden/. A test compares what is shown with its
// file row by row; IIR_UPDATE_GOLDEN=1 in the environment rewrites the files
// instead (review the difference before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tui/screen.hpp"

namespace iir::testing {

// The rows of a screen, trailing blanks kept (they are part of the layout).
inline std::vector<std::string> screenRows(const tui::MemoryScreen& screen) {
  std::vector<std::string> rows;
  for (int y = 0; y < screen.cells().height(); ++y) rows.push_back(screen.rowText(y));
  return rows;
}

inline std::string goldenPath(const std::string& name) {
  return std::string(IIR_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
}

// Compares rows with the golden file `name`, reporting every row that differs.
inline void expectGolden(const std::string& name, const std::vector<std::string>& rows) {
  const std::string path = goldenPath(name);
  const char* update = std::getenv("IIR_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& row : rows) out << row << '\n';
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path << " is missing; run with IIR_UPDATE_GOLDEN=1 to write it";
  std::vector<std::string> golden;
  for (std::string line; std::getline(in, line);) golden.push_back(line);
  EXPECT_EQ(golden.size(), rows.size()) << name << ": number of rows";
  for (std::size_t y = 0; y < rows.size() && y < golden.size(); ++y) {
    EXPECT_EQ(rows[y], golden[y]) << name << ", row " << y;
  }
}

}  // namespace iir::testing
