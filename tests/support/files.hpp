// Files for tests: a whole file read at once, and a fresh folder of the
// test's own that goes away with everything in it when the test is done.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace iir::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new folder under the system's temporary directory, named by `prefix` and
// a unique tail (mkdtemp), removed with its contents on destruction. With
// keepOnFailure a failed test leaves it in place so its files can be read.
class ScratchFolder {
 public:
  enum class Keep { never, onFailure };

  explicit ScratchFolder(const std::string& prefix = "iir_", Keep keep = Keep::never)
      : keep_(keep) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    if (keep_ == Keep::onFailure && ::testing::Test::HasFailure()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  Keep keep_;
};

}  // namespace iir::testing
