#include "cli/output_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "cli/exit_codes.hpp"

namespace iir::cli {

namespace fs = std::filesystem;

namespace {

bool writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

FileWriter& fileWriter() {
  static FileWriter writer = writeWhole;
  return writer;
}

std::string failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// What stands at a path, without following a link there.
enum class Standing { Nothing, Folder, Other };
Standing standingAt(const fs::path& path, struct stat* info = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Standing::Nothing;
  if (info != nullptr) *info = st;
  return S_ISDIR(st.st_mode) ? Standing::Folder : Standing::Other;
}

// A fresh name beside path, for a temporary or a backup: ".<name>.XXXXXX",
// created empty and exclusively by mkstemp. Returns the open descriptor.
int freshFileBeside(const fs::path& path, fs::path& fresh) {
  std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) fresh = pattern;
  return fd;
}

// Files written to temporaries, then put in place together; whatever is not
// committed is undone when the staging ends.
class Staging {
 public:
  ~Staging() {
    for (const Staged& s : staged_) ::unlink(s.temporary.c_str());
    if (committed_) return;
    std::error_code ignored;
    for (auto f = createdFolders_.rbegin(); f != createdFolders_.rend(); ++f) fs::remove(*f, ignored);
  }

  // Creates dir and its missing parents, remembering which it made.
  bool createFolders(const fs::path& dir, std::string& message) {
    if (dir.empty()) return true;
    std::vector<fs::path> missing;
    // "out/" names the folder out.
    fs::path start = dir.lexically_normal();
    if (!start.has_filename() && start.has_relative_path()) start = start.parent_path();
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
      const Standing standing = standingAt(p);
      if (standing == Standing::Folder) break;
      if (standing == Standing::Other) {
        // A link to a folder is a folder to write into.
        std::error_code ec;
        if (fs::is_directory(p, ec)) break;
        message = "cannot create the folder " + dir.string() + ": " + p.string() +
                  " is not a folder";
        return false;
      }
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
      if (::mkdir(p->c_str(), 0777) != 0) {
        message = failure("cannot create the folder " + p->string(), errno);
        return false;
      }
      createdFolders_.push_back(*p);
    }
    return true;
  }

  bool stage(const fs::path& target, std::string_view content, std::string& message) {
    fs::path temporary;
    const int fd = freshFileBeside(target, temporary);
    if (fd < 0) {
      message = failure("cannot write " + target.string(), errno);
      return false;
    }
    staged_.push_back({target, temporary});
    // mkstemp makes the file private; the result is an ordinary data file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && fileWriter()(fd, content) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) ok = false, error = errno;
    if (!ok) message = failure("cannot write " + target.string(), error);
    return ok;
  }

  // A file that the commit removes (an earlier set's file the new one lacks).
  void retire(const fs::path& path) { retired_.push_back(path); }

  // Puts every staged file in place and removes the retired ones; on a
  // failure puts back everything as it was.
  bool commit(std::string& message) {
    for (const Staged& s : staged_) {
      if (standingAt(s.target) == Standing::Folder) {
        message = "cannot write " + s.target.string() + ": a folder stands there";
        return false;
      }
    }
    struct Done {
      fs::path path;
      fs::path backup;  // empty when nothing stood there
      bool placed;      // a staged file now stands at path
    };
    std::vector<Done> done;
    auto undo = [&] {
      for (auto d = done.rbegin(); d != done.rend(); ++d) {
        if (!d->backup.empty()) {
          ::rename(d->backup.c_str(), d->path.c_str());
        } else if (d->placed) {
          ::unlink(d->path.c_str());
        }
      }
    };
    for (Staged& s : staged_) {
      Done d{s.target, {}, false};
      if (standingAt(s.target) != Standing::Nothing && !linkBackup(s.target, d.backup)) {
        message = failure("cannot replace " + s.target.string(), errno);
        undo();
        return false;
      }
      if (::rename(s.temporary.c_str(), s.target.c_str()) != 0) {
        message = failure("cannot write " + s.target.string(), errno);
        // The backup is the earlier file itself (a second name, or the file
        // moved aside): it goes back under its name.
        if (!d.backup.empty()) ::rename(d.backup.c_str(), d.path.c_str());
        undo();
        return false;
      }
      s.temporary.clear();
      d.placed = true;
      done.push_back(d);
    }
    for (const fs::path& path : retired_) {
      Done d{path, {}, false};
      const int fd = freshFileBeside(path, d.backup);
      if (fd >= 0) ::close(fd);
      // The fresh empty file is replaced by the retired one, under its name.
      if (fd < 0 || ::rename(path.c_str(), d.backup.c_str()) != 0) {
        message = failure("cannot remove " + path.string(), errno);
        if (!d.backup.empty()) ::unlink(d.backup.c_str());
        undo();
        return false;
      }
      done.push_back(d);
    }
    committed_ = true;
    for (const Done& d : done) {
      if (!d.backup.empty()) ::unlink(d.backup.c_str());
    }
    syncFolders();
    return true;
  }

 private:
  struct Staged {
    fs::path target;
    fs::path temporary;  // empty once renamed into place
  };

  // A second name for the file at path, so that it can be put back.
  static bool linkBackup(const fs::path& path, fs::path& backup) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const int fd = freshFileBeside(path, backup);
      if (fd < 0) return false;
      ::close(fd);
      ::unlink(backup.c_str());
      if (::link(path.c_str(), backup.c_str()) == 0) return true;
      if (errno == EEXIST) continue;
      // A file system without hard links: move the file aside instead; the
      // name is empty only until the new file is renamed onto it.
      const int fresh = freshFileBeside(path, backup);
      if (fresh >= 0) ::close(fresh);
      if (fresh >= 0 && ::rename(path.c_str(), backup.c_str()) == 0) return true;
      if (fresh >= 0) ::unlink(backup.c_str());
      backup.clear();
      return false;
    }
    backup.clear();
    errno = EEXIST;
    return false;
  }

  // The renames last across a crash only once their folders are synced.
  void syncFolders() {
    std::set<fs::path> folders;
    for (const Staged& s : staged_) folders.insert(s.target.parent_path());
    for (const fs::path& folder : folders) {
      const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0) continue;
      ::fsync(fd);
      ::close(fd);
    }
  }

  std::vector<Staged> staged_;
  std::vector<fs::path> retired_;
  std::vector<fs::path> createdFolders_;
  bool committed_ = false;
};

constexpr std::string_view kManifestHeader = "iirdesign file set";

// The earlier set's files as its manifest lists them (name to size); nothing
// when there is no manifest or it is not one.
std::optional<std::map<std::string, std::uintmax_t>> readManifest(const fs::path& path) {
  if (standingAt(path) != Standing::Other) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != kManifestHeader) return std::nullopt;
  std::map<std::string, std::uintmax_t> files;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || space + 1 == line.size()) return std::nullopt;
    if (line.find_first_not_of("0123456789") != space) return std::nullopt;
    files[line.substr(space + 1)] = std::stoull(line.substr(0, space));
  }
  return files;
}

// A plain file name: no folder in it, nothing that the manifest's lines
// could not hold.
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != kFileSetManifest &&
         name.find_first_of("/\n\r") == std::string::npos;
}

}  // namespace

ScopedFileWriter::ScopedFileWriter(FileWriter writer) : previous_(std::move(fileWriter())) {
  fileWriter() = std::move(writer);
}

ScopedFileWriter::~ScopedFileWriter() { fileWriter() = std::move(previous_); }

WriteOutcome writeFiles(const std::vector<OutputFile>& files) {
  WriteOutcome outcome;
  // Two spellings of one file ("a.png", "./a.png") are one path.
  std::map<fs::path, std::string> seen;
  for (const OutputFile& file : files) {
    std::error_code ec;
    const fs::path key = fs::weakly_canonical(fs::absolute(file.name), ec).lexically_normal();
    const auto [at, fresh] = seen.emplace(ec ? fs::path(file.name) : key, file.name);
    if (!fresh) {
      outcome.exitCode = kExitUsage;
      outcome.message = "two outputs go to one file, " + file.name;
      return outcome;
    }
  }
  Staging staging;
  for (const OutputFile& file : files) {
    const fs::path path(file.name);
    if (!staging.createFolders(path.parent_path(), outcome.message) ||
        !staging.stage(path, file.content, outcome.message)) {
      outcome.exitCode = kExitCantCreate;
      return outcome;
    }
  }
  if (!staging.commit(outcome.message)) outcome.exitCode = kExitCantCreate;
  return outcome;
}

WriteOutcome writeFileSet(const fs::path& dir, const std::vector<OutputFile>& files, bool force) {
  WriteOutcome outcome;
  auto fail = [&](int code, std::string message) {
    outcome.exitCode = code;
    outcome.message = std::move(message);
    return outcome;
  };
  std::set<std::string> names;
  for (const OutputFile& file : files) {
    if (!plainName(file.name) || !names.insert(file.name).second) {
      return fail(kExitUsage, "cannot write '" + file.name + "' as one of a set of files");
    }
  }

  // The earlier set: each file the manifest names that still is what the
  // manifest says (a plain file of its size). A file since replaced by
  // someone else is theirs now.
  const fs::path manifestPath = dir / kFileSetManifest;
  const auto manifest = readManifest(manifestPath);
  std::set<std::string> earlier;
  for (const auto& [name, size] : manifest.value_or(std::map<std::string, std::uintmax_t>{})) {
    struct stat st {};
    if (!plainName(name) || standingAt(dir / name, &st) != Standing::Other) continue;
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) == size) {
      earlier.insert(name);
    }
  }
  for (const OutputFile& file : files) {
    const fs::path path = dir / file.name;
    const Standing standing = standingAt(path);
    if (standing == Standing::Folder) {
      return fail(kExitCantCreate, "cannot write " + path.string() + ": a folder stands there");
    }
    if (standing == Standing::Other && !force && earlier.count(file.name) == 0) {
      return fail(kExitCantCreate, "would overwrite " + path.string() +
                                       ", which an earlier run did not write; use --force");
    }
  }
  if (standingAt(manifestPath) != Standing::Nothing && !manifest && !force) {
    return fail(kExitCantCreate, "would overwrite " + manifestPath.string() +
                                     ", which an earlier run did not write; use --force");
  }

  std::string manifestText = std::string(kManifestHeader) + "\n";
  for (const OutputFile& file : files) {
    manifestText += std::to_string(file.content.size()) + " " + file.name + "\n";
  }
  Staging staging;
  if (!staging.createFolders(dir, outcome.message)) return fail(kExitCantCreate, outcome.message);
  for (const OutputFile& file : files) {
    if (!staging.stage(dir / file.name, file.content, outcome.message)) {
      return fail(kExitCantCreate, outcome.message);
    }
  }
  if (!staging.stage(manifestPath, manifestText, outcome.message)) {
    return fail(kExitCantCreate, outcome.message);
  }
  for (const std::string& name : earlier) {
    if (names.count(name) == 0) staging.retire(dir / name);
  }
  if (!staging.commit(outcome.message)) return fail(kExitCantCreate, outcome.message);
  return outcome;
}

void addFileSetOptions(CLI::App& command, std::string& out, bool& force) {
  command
      .add_option("--out", out,
                  "Folder for the files (created when missing); a run replaces the set that "
                  "the last one listed in " + std::string(kFileSetManifest) + " there")
      ->required();
  command.add_flag("--force", force,
                   "Overwrite files of the same names that no earlier run wrote");
}

int finishOutput(int code, std::ostream& out, std::ostream& err, const std::string& command) {
  errno = 0;
  out.flush();
  const int error = errno;
  if (out) return code;
  err << "iirdesign" << (command.empty() ? "" : " " + command) << ": cannot write the standard output"
      << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kExitIoError;
}

}  // namespace iir::cli
