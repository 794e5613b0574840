// A fixture whose tests write their files into a fresh directory of their
// own (a ScratchFolder), removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/files.hpp"

namespace iir::testing {

class ScratchDirTest : public ::testing::Test {
 protected:
  explicit ScratchDirTest(const std::string& prefix) : scratch_(prefix), dir_(scratch_.path()) {}

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  ScratchFolder scratch_;

 protected:
  std::filesystem::path dir_;
};

}  // namespace iir::testing
