// How the batch commands hand over what they made: files whole or not at
// all, a set of files that replaces the set of an earlier run whole or not
// at all, and standard output checked to its last byte. A command reports
// success only when every byte it meant to write has arrived.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace iir::cli {

// A file to write: its path (or, in a set, its name within the folder) and
// its whole content.
struct OutputFile {
  std::string name;
  std::string content;
};

// What writing came to: kExitOk, kExitUsage for a request that cannot be
// met as asked, or kExitCantCreate; with the reason for a person to act on.
struct WriteOutcome {
  int exitCode = 0;
  std::string message;
  bool ok() const { return exitCode == 0; }
};

// Writes the files to their paths, all or nothing. Each is written to a
// fresh temporary beside its final name (created exclusively, so a link
// planted there is never followed) and synced; only when every one is
// complete are they renamed over their final names. A failure leaves every
// final name as it was and removes the temporaries and any folder this call
// created. Two files on one path are refused before anything is written.
WriteOutcome writeFiles(const std::vector<OutputFile>& files);

// The name of the manifest that a set of files leaves in its folder: one
// line "iirdesign file set", then one line per file, "<size> <name>".
inline constexpr const char* kFileSetManifest = ".iirdesign-set";

// Writes a set of files into folder dir (created with its parents when
// missing) and replaces the set an earlier run left there: the earlier set's
// files that the new one lacks are removed, files that no manifest names are
// never touched, and a file of the new set that would overwrite a file that
// the manifest does not name (or whose size no longer matches it) is refused
// unless force. All or nothing as writeFiles: on any failure the folder holds
// exactly what it held before.
WriteOutcome writeFileSet(const std::filesystem::path& dir, const std::vector<OutputFile>& files,
                          bool force);

// --out FOLDER (required) and --force, as every command that writes a set of
// files takes them.
void addFileSetOptions(CLI::App& command, std::string& out, bool& force);

// The one refusal of an empty --out.
inline constexpr const char* kOutNeedsAFolder = "--out needs a folder";

// Every byte that this layer writes to a file passes through the file
// writer: by default write(2) until all has gone. A writer returns false
// with errno set when it fails.
using FileWriter = std::function<bool(int fd, std::string_view bytes)>;

// Installs writer for its lifetime (tests use it to make writes fail).
class ScopedFileWriter {
 public:
  explicit ScopedFileWriter(FileWriter writer);
  ~ScopedFileWriter();
  ScopedFileWriter(const ScopedFileWriter&) = delete;
  ScopedFileWriter& operator=(const ScopedFileWriter&) = delete;

 private:
  FileWriter previous_;
};

// Flushes out and checks that everything written to it arrived; when not,
// says so on err in the command's name and returns kExitOutput, else code.
int finishOutput(int code, std::ostream& out, std::ostream& err, const std::string& command);

}  // namespace iir::cli
