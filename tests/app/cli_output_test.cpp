// What the batch commands hand over: standard output checked to its end,
// files whole or not at all, sets of files that replace an earlier set whole,
// and refusals that say which rule failed. The last test makes every write
// fail at byte N and shows that no command reports success over a lost byte.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/exit_codes.hpp"
#include "cli/output_files.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"

namespace iir::cli {
namespace {

namespace fs = std::filesystem;

// The bytes that may still be written before every write fails, as on a
// disk that fills up; shared by standard output and the files.
class ByteBudget {
 public:
  // One budget is shared by every sink in a test, so standard output and files together draw on
  // the same byte count.
  explicit ByteBudget(std::size_t bytes) : left_(bytes) {}
  // Grants `min(wanted, left_)`. With 3 bytes left and 5 wanted, 3 are granted and 0 remain; every
  // later call grants 0.
  std::size_t take(std::size_t wanted) {
    const std::size_t granted = std::min(wanted, left_);
    left_ -= granted;
    return granted;
  }

 private:
  std::size_t left_;
};

// A stream buffer that keeps what the budget allows and refuses the rest.
class BudgetBuffer : public std::streambuf {
 public:
  // Only a reference to the budget is kept, so the budget must outlive the buffer.
  explicit BudgetBuffer(ByteBudget& budget) : budget_(budget) {}
  // Holds exactly the granted bytes, for comparison with an unlimited run's output.
  std::string text;

 protected:
  // A flush request (eof) counts as success. A single character goes through `xsputn`, so it
  // spends the same budget.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    // Returning eof when no byte was granted makes the ostream set badbit, which the command must
    // notice.
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  // A short count tells `std::ostream::write` the write failed; the granted prefix is still kept
  // in `text`.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t granted = budget_.take(static_cast<std::size_t>(n));
    text.append(s, granted);
    return static_cast<std::streamsize>(granted);
  }

 private:
  ByteBudget& budget_;
};

// A file writer that spends the same budget, then fails with ENOSPC.
FileWriter budgetWriter(ByteBudget& budget) {
  // The lambda captures `budget` by reference, so it must not outlive the ByteBudget it was made
  // from. It returns true only when every byte reached the file.
  return [&budget](int fd, std::string_view bytes) {
    const std::size_t granted = budget.take(bytes.size());
    std::size_t done = 0;
    // Loops because `::write` may write fewer bytes than asked.
    while (done < granted) {
      const ssize_t n = ::write(fd, bytes.data() + done, granted - done);
      // On a real write error, errno is left as `::write` set it.
      if (n < 0) return false;
      done += static_cast<std::size_t>(n);
    }
    // As on a disk that fills mid-file, the granted prefix is written before failing. A budget of
    // 3 and a 5-byte chunk writes 3 bytes, then returns false with ENOSPC.
    if (granted < bytes.size()) {
      errno = ENOSPC;
      return false;
    }
    return true;
  };
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the command line in this process. When `out` is given, standard output goes there and the
// returned `out` stays empty. A missing exit code shows as -1.
Outcome iirdesign(std::vector<std::string> args, std::ostream* out = nullptr) {
  args.insert(args.begin(), "iirdesign");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream captured, err;
  const CommandLineOutcome o = handleCommandLine(static_cast<int>(args.size()), argv.data(),
                                                 out ? *out : captured, err);
  return {o.exitCode.value_or(-1), captured.str(), err.str()};
}

// Every file under dir (hidden ones too) with its content.
using Tree = std::map<std::string, std::string>;
// An absent folder gives an empty map. The sorted std::map makes whole-tree comparisons and
// `names()` order deterministic.
Tree tree(const fs::path& dir) {
  Tree files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().lexically_relative(dir).string();
    // Links are tested first because `is_regular_file` follows a link; this way a link is recorded
    // by its target text and never read through.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = testing::slurp(entry.path());
    } else if (entry.is_directory()) {
      // Folders get a trailing slash and empty content, so an empty folder still shows up in
      // comparisons.
      files[name + "/"] = "";
    }
  }
  return files;
}

// Wipes `dir` and rebuilds it from `files`; names ending in '/' become folders. Each budgeted run
// starts from the same earlier state this way.
void plant(const fs::path& dir, const Tree& files) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& [name, text] : files) {
    if (name.back() == '/') {
      fs::create_directories(dir / name);
    } else {
      fs::create_directories((dir / name).parent_path());
      // Binary mode keeps the bytes exactly as given.
      std::ofstream(dir / name, std::ios::binary) << text;
    }
  }
}

std::vector<std::string> names(const Tree& files) {
  std::vector<std::string> list;
  for (const auto& [name, text] : files) list.push_back(name);
  return list;
}

// A low-pass elliptic design with Fp 0.2 below Fa 0.3, 1 dB ripple and 60 dB stopband.
const std::vector<std::string> kLowPass = {"--type", "lowpass", "--approx", "elliptic",
                                           "--fa",   "0.3",     "--fp",     "0.2",
                                           "--ap",   "1",       "--aa",     "60"};

std::vector<std::string> args(std::vector<std::string> head, std::vector<std::string> tail = {}) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The design options go after `head` and before `tail`, so the command and its own options come
// first.
std::vector<std::string> lowPass(std::vector<std::string> head,
                                 std::vector<std::string> tail = {}) {
  head.insert(head.end(), kLowPass.begin(), kLowPass.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class CliOutput : public testing::ScratchDirTest {
 protected:
  CliOutput() : ScratchDirTest("iir_cli_output_") {}
};

// ---- standard output -------------------------------------------------------

TEST_F(CliOutput, StandardOutputThatLosesBytesIsExit74) {
  // Each of these commands writes more than 100 bytes, so the budget always runs out partway
  // through.
  for (const auto& command : {args({"design"}, kLowPass), args({"design", "--json"}, kLowPass),
                              args({"simulate", "--json", "--samples", "40"}, kLowPass),
                              args({"design", "--help"})}) {
    ByteBudget budget(100);
    BudgetBuffer buffer(budget);
    std::ostream out(&buffer);
    const Outcome r = iirdesign(command, &out);
    EXPECT_EQ(r.code, kExitIoError) << command[0] << " " << command[1];
    EXPECT_NE(r.err.find("cannot write the standard output"), std::string::npos) << r.err;
  }
}

// The real program, its standard output on a full device and under a file
// size limit: the C library's buffer is checked as well.
TEST_F(CliOutput, TheProgramOnAFullDeviceOrUnderASizeLimitIsExit74) {
  const std::string design = std::string(IIR_BINARY) +
                             " design --type lowpass --approx elliptic --fa 0.3 --fp 0.2 --ap 1 "
                             "--aa 60";
  const std::string errFile = path("err");
  // /dev/full fails every write with ENOSPC. This catches a program that only finds the error when
  // the C library flushes its buffer at exit.
  int status = std::system((design + " --json > /dev/full 2> " + errFile).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitIoError);
  std::ifstream err(errFile);
  std::string line;
  std::getline(err, line);
  EXPECT_EQ(line.rfind("iirdesign design: cannot write the standard output", 0), 0u) << line;

  // `ulimit -f 1` caps the file at one block. Ignoring XFSZ means an over-limit write fails
  // instead of killing the process, so the program itself has to report it.
  status = std::system(("sh -c 'ulimit -f 1; trap \"\" XFSZ; " + design + " > " + path("cut") +
                        " 2> /dev/null'")
                           .c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitIoError);
  // The output really was cut, so exit 74 comes from the limit and not from something else.
  EXPECT_LE(fs::file_size(path("cut")), 1024u);
}

// ---- single files ------------------------------------------------------------

TEST_F(CliOutput, APlotFailingMidwayLeavesTheEarlierFileAsItWas) {
  std::ofstream(path("old.csv")) << "old content\n";
  ByteBudget budget(500);
  // While `writer` lives, file writes go through the budget, so the CSV fails after 500 bytes.
  ScopedFileWriter writer(budgetWriter(budget));
  const Outcome r = iirdesign({"plot", "step", "--csv", path("old.csv")});
  EXPECT_EQ(r.code, kExitCantCreate) << r.err;
  // The exact tree shows the old file is intact and no temporary file was left beside it.
  EXPECT_EQ(tree(dir_), (Tree{{"old.csv", "old content\n"}}));  // no temporary left either
}

TEST_F(CliOutput, TwoOutputsOnOneFileAreRefused) {
  // The second pair names the same file through "." and must still be caught as the same path.
  for (const auto& [png, csv] : {std::pair{path("same"), path("same")},
                                 std::pair{path("same"), (dir_ / "." / "same").string()}}) {
    const Outcome r = iirdesign({"plot", "magnitude", "--png", png, "--csv", csv});
    EXPECT_EQ(r.code, kExitUsage) << r.err;
    EXPECT_NE(r.err.find("two outputs go to one file"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(tree(dir_).empty());
  // Pages with their numbers do not collide with a table of another name.
  EXPECT_EQ(iirdesign({"plot", "magnitude", "--per-section", "--png", path("p.png"), "--csv",
                       path("p.csv")})
                .code,
            kExitOk);
}

// ---- sets of files -------------------------------------------------------------

TEST_F(CliOutput, ASmallerSetReplacesALargerOneAndLeavesOtherFilesAlone) {
  const fs::path out = dir_ / "rom";
  fs::create_directories(out);
  std::ofstream(out / "notes.txt") << "mine\n";
  // Eight sections, then three.
  ASSERT_EQ(iirdesign(args({"export", "--format", "hex", "--out", out.string(), "--type",
                            "lowpass", "--approx", "butterworth", "--fa", "0.3", "--fp", "0.2",
                            "--ap", "1", "--aa", "50"}))
                .code,
            kExitOk);
  EXPECT_TRUE(fs::exists(out / "rom_s7.hex"));
  const Outcome r = iirdesign(lowPass({"export", "--format", "hex", "--out", out.string()}));
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // rom_s3 to rom_s7 are gone and notes.txt, never part of a set, is untouched. The manifest sorts
  // first because '.' precedes letters.
  EXPECT_EQ(names(tree(out)), (std::vector<std::string>{".iirdesign-set", "notes.txt",
                                                        "rom_s0.hex", "rom_s1.hex", "rom_s2.hex"}));
  EXPECT_EQ(tree(out).at("notes.txt"), "mine\n");
  std::ifstream manifest(out / kFileSetManifest);
  std::string first, second;
  std::getline(manifest, first);
  std::getline(manifest, second);
  EXPECT_EQ(first, "iirdesign file set");
  // Each manifest line after the header records a file's size and then its name.
  EXPECT_EQ(second, std::to_string(fs::file_size(out / "rom_s0.hex")) + " rom_s0.hex");

  // Another format into the same folder: the hex files go, the header comes.
  ASSERT_EQ(iirdesign(lowPass({"export", "--format", "c", "--out", out.string()})).code, kExitOk);
  EXPECT_EQ(names(tree(out)),
            (std::vector<std::string>{".iirdesign-set", "iir_filter.h", "notes.txt"}));
}

TEST_F(CliOutput, AFileNoRunWroteIsOverwrittenOnlyWithForce) {
  const fs::path out = dir_ / "rom";
  fs::create_directories(out);
  // No run wrote this file, so replacing it needs --force.
  std::ofstream(out / "sos.csv") << "someone's own\n";
  const auto command = lowPass({"export", "--format", "sos", "--out", out.string()});
  Outcome r = iirdesign(command);
  EXPECT_EQ(r.code, kExitCantCreate);
  EXPECT_EQ(r.err, "iirdesign export: would overwrite " + (out / "sos.csv").string() +
                       ", which an earlier run did not write; use --force\n");
  // The refusal happens before anything is written.
  EXPECT_EQ(tree(out), (Tree{{"sos.csv", "someone's own\n"}}));

  // A file of the earlier set that someone has since changed is theirs now.
  ASSERT_EQ(iirdesign(args(command, {"--force"})).code, kExitOk);
  // The appended line makes the file differ from what the manifest recorded, so it no longer
  // counts as the run's own.
  std::ofstream(out / "sos.csv", std::ios::app) << "their note\n";
  EXPECT_EQ(iirdesign(command).code, kExitCantCreate);
  ASSERT_EQ(iirdesign(args(command, {"--force"})).code, kExitOk);
  // The forced run rewrote the file and recorded it, so a plain run may replace it again.
  EXPECT_EQ(iirdesign(command).code, kExitOk);  // unchanged since: the run's own
}

TEST_F(CliOutput, AFailingSetLeavesTheEarlierSetExactlyAsItWas) {
  const fs::path out = dir_ / "rom";
  ASSERT_EQ(iirdesign(args({"export", "--format", "coe", "--out", out.string(), "--type",
                            "lowpass", "--approx", "butterworth", "--fa", "0.3", "--fp", "0.2",
                            "--ap", "1", "--aa", "50"}))
                .code,
            kExitOk);
  std::ofstream(out / "notes.txt") << "mine\n";
  const Tree earlier = tree(out);
  // The new set fails on its third file.
  const std::size_t firstTwo =
      fs::file_size(out / "rom_s0.coe") + fs::file_size(out / "rom_s1.coe");
  {
    ByteBudget budget(firstTwo + 10);
    ScopedFileWriter writer(budgetWriter(budget));
    const Outcome r = iirdesign(lowPass({"export", "--format", "coe", "--out", out.string()}));
    EXPECT_EQ(r.code, kExitCantCreate);
    // The ENOSPC set by `budgetWriter` shows up in the message as its system text.
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  }
  // Every file of the earlier set, and notes.txt, is exactly as it was.
  EXPECT_EQ(tree(out), earlier);

  // A folder where a file of the set goes fails only after every file is
  // written: still nothing of the earlier set is lost.
  ASSERT_EQ(iirdesign({"hdl", "--lang", "verilog", "--out", out.string(), "--word-length", "8",
                       "--samples", "4", "--force"})
                .code,
            kExitOk);
  // A folder now stands where the set's README.txt belongs, so the next run can only fail at its
  // final step.
  fs::remove(out / "README.txt");
  fs::create_directory(out / "README.txt");
  const Tree hdlSet = tree(out);
  const Outcome r = iirdesign({"hdl", "--lang", "verilog", "--out", out.string(), "--word-length",
                           "10", "--samples", "4"});
  EXPECT_EQ(r.code, kExitCantCreate);
  EXPECT_NE(r.err.find("README.txt: a folder stands there"), std::string::npos) << r.err;
  EXPECT_EQ(tree(out), hdlSet);
}

TEST_F(CliOutput, ALinkPlantedBesideTheSetIsNeverFollowed) {
  const fs::path out = dir_ / "set";
  fs::create_directories(out);
  std::ofstream(path("precious")) << "keep\n";
  // Where a temporary with a predictable name would go, and the final name.
  for (const std::string& name :
       {"." + std::string("a.txt") + ".tmp" + std::to_string(::getpid()), std::string("b.txt")}) {
    fs::create_symlink(path("precious"), out / name);
  }
  // Called directly with the target folder, name-to-content pairs and the force flag.
  WriteOutcome o = writeFileSet(out, {{"a.txt", "new a\n"}, {"b.txt", "new b\n"}}, false);
  EXPECT_EQ(o.exitCode, kExitCantCreate);  // b.txt is a link no run wrote
  // With force, both files are written and the shared target "precious" keeps its content: neither
  // link was written through.
  o = writeFileSet(out, {{"a.txt", "new a\n"}, {"b.txt", "new b\n"}}, true);
  ASSERT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(tree(dir_).at("precious"), "keep\n");
  EXPECT_EQ(tree(out).at("a.txt"), "new a\n");
  EXPECT_EQ(tree(out).at("b.txt"), "new b\n");  // the link itself replaced
  EXPECT_FALSE(fs::is_symlink(out / "b.txt"));
}

TEST_F(CliOutput, EveryCommandCreatesMissingFoldersAndRefusesAnEmptyOut) {
  for (const auto& command :
       {lowPass({"export", "--format", "hex"}), args({"hdl", "--lang", "vhdl", "--samples", "4"})}) {
    const Outcome empty = iirdesign(args(command, {"--out", ""}));
    EXPECT_EQ(empty.code, kExitUsage) << command[0];
    EXPECT_EQ(empty.err, "iirdesign " + command[0] + ": --out needs a folder\nRun 'iirdesign " +
                             command[0] + " --help' for the options.\n");
    // The empty last component leaves a trailing separator, and every missing folder on the way
    // must be created.
    const fs::path nested = dir_ / command[0] / "a" / "b" / "";
    const Outcome r = iirdesign(args(command, {"--out", nested.string()}));
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(fs::exists(nested / kFileSetManifest)) << command[0];
  }
}

// ---- the command line ----------------------------------------------------------

TEST_F(CliOutput, IntegersAreDecimalOnly) {
  // `key` and `value` name the JSON field to check in simulate's output; `value` is an array
  // length when the field is an array.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* key;  // in simulate's JSON
    int value;
  } cases[] = {
      {{"--word-length", "016"}, kExitOk, "word_length", 16},
      {{"--data-bits", "010"}, kExitOk, "data_bits", 10},
      {{"--samples", "010", "--zeros", "0"}, kExitOk, "input", 10},
      {{"--zeros", "08", "--samples", "2"}, kExitOk, "input", 10},
      {{"--word-length", "0x10"}, kExitUsage, "", 0},
      {{"--word-length", ""}, kExitUsage, "", 0},
      {{"--data-bits", "1e1"}, kExitUsage, "", 0},
      {{"--samples", " 8"}, kExitUsage, "", 0},
      {{"--zeros", "-"}, kExitUsage, "", 0},
  };
  for (const Case& c : cases) {
    const Outcome r = iirdesign(lowPass(args({"simulate", "--json"}, c.args)));
    EXPECT_EQ(r.code, c.code) << c.args[0] << " '" << c.args[1] << "' " << r.err;
    if (c.code != kExitOk) {
      EXPECT_NE(r.err.find("is not a decimal integer"), std::string::npos) << r.err;
      continue;
    }
    const auto json = nlohmann::json::parse(r.out);
    const auto& value = json.at(c.key);
    // "input" holds samples plus zeros: 10 + 0, or 2 + 8, gives an array of 10. A leading zero
    // still reads as decimal, so 016 is 16.
    EXPECT_EQ(value.is_array() ? static_cast<int>(value.size()) : value.get<int>(), c.value)
        << c.args[0];
  }
}

TEST_F(CliOutput, OptionsThatWouldDoNothingAreUsageErrors) {
  const std::vector<std::vector<std::string>> commands = {
      lowPass({"design", "--json", "--encoding", "cp866"}),
      lowPass({"design", "--report", "rom,rom"}),
      lowPass({"design", "--report", "parameters", "--report", "parameters"}),
      {"plot", "step", "--maxy", "60", "--png", path("x.png")},
      {"plot", "impulse", "--per-section", "--png", path("x.png")},
      {"plot", "pole-zero", "--maxf", "0.5", "--csv", path("x.csv")},
      {"plot", "group-delay", "--maxy", "60", "--csv", path("x.csv")},
  };
  for (const auto& command : commands) {
    const Outcome r = iirdesign(command);
    EXPECT_EQ(r.code, kExitUsage) << command[0] << " " << command[1] << " " << command[2];
    EXPECT_EQ(r.err.rfind("iirdesign " + command[0] + ": ", 0), 0u) << r.err;
  }
  // A refused command creates no files.
  EXPECT_TRUE(tree(dir_).empty());
}

TEST_F(CliOutput, EveryMessageHasOneStyle) {
  const std::vector<std::vector<std::string>> commands = {
      {"design", "--type", "allpass"},
      {"design", "--bogus"},
      {"plot", "nyquist", "--png", path("x.png")},
      {"simulate", "--signal", "file:" + path("missing")},
      {"export", "--format", "hex"},
      {"hdl", "--lang", "verilog", "--out", path("h"), "--data-bits", "40"},
      {"hdl", "--lang", "verilog", "--out", path("h"), "--ap", "50", "--aa", "40"},
  };
  for (const auto& command : commands) {
    const Outcome r = iirdesign(command);
    EXPECT_NE(r.code, kExitOk);
    EXPECT_EQ(r.err.rfind("iirdesign " + command[0] + ": ", 0), 0u) << r.err;
    // At most two lines: the message and, when present, the pointer to --help.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n') <= 2, true) << r.err;
  }
}

TEST_F(CliOutput, SimulateRefusesInJsonToo) {
  const Outcome usage = iirdesign(lowPass({"simulate", "--json", "--data-bits", "0x10"}));
  EXPECT_EQ(usage.code, kExitUsage);
  // With --json the usage error also appears on standard output as JSON.
  EXPECT_EQ(nlohmann::json::parse(usage.out).at("error").at("exit"), kExitUsage);

  const Outcome r = iirdesign(lowPass({"simulate", "--json", "--signal", "file:" + path("nosuch")}));
  EXPECT_EQ(r.code, kExitDataError);
  const auto error = nlohmann::json::parse(r.out).at("error");
  EXPECT_EQ(error.at("exit"), kExitDataError);
  EXPECT_TRUE(error.at("alert").is_null());
  EXPECT_NE(error.at("reason").get<std::string>().find("nosuch"), std::string::npos);

  const Outcome contradiction = iirdesign({"simulate", "--json", "--type", "lowpass", "--approx",
                                       "elliptic", "--fa", "0.2", "--fp", "0.3", "--ap", "1",
                                       "--aa", "60"});
  EXPECT_EQ(contradiction.code, kExitContradiction);
  // The JSON error names the option that breaks the rule, here --fp lying above --fa.
  EXPECT_EQ(nlohmann::json::parse(contradiction.out).at("error").at("option"), "--fp");
}

// The ROM words as strings a reader of doubles cannot round: W-bit two's
// complement in hexadecimal, the same words as `rom`.
TEST_F(CliOutput, RomHexHoldsTheRomWordsExactly) {
  for (int W : {5, 12, 63}) {
    const Outcome r = iirdesign(lowPass({"design", "--json", "--word-length", std::to_string(W)}));
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    const auto& rom = json.at("rom");
    const auto& hex = json.at("rom_hex");
    ASSERT_EQ(hex.size(), rom.size());
    for (std::size_t s = 0; s < rom.size(); ++s) {
      ASSERT_EQ(hex[s].size(), rom[s].size());
      for (std::size_t w = 0; w < rom[s].size(); ++w) {
        const std::string text = hex[s][w];
        // W bits take (W + 3) / 4 hex digits: 2 for W 5, 3 for 12 and 16 for 63.
        ASSERT_EQ(text.size(), static_cast<std::size_t>((W + 3) / 4)) << text;
        // Sign-extend the W-bit pattern back to a 64-bit integer.
        std::uint64_t bits = std::stoull(text, nullptr, 16);
        const std::uint64_t sign = std::uint64_t{1} << (W - 1);
        // `(bits ^ sign) - sign` sign-extends the pattern. With W 5 and "1F": 31 ^ 16 = 15, and 15
        // - 16 = -1.
        const auto value = static_cast<std::int64_t>((bits ^ sign) - sign);
        EXPECT_EQ(value, rom[s][w].get<std::int64_t>()) << "W " << W << ": " << text;
      }
    }
  }
}

// ---- no success over a lost byte ---------------------------------------------

// Each command runs with a budget of N bytes for everything it writes,
// standard output and files together, for every N up to a few hundred and
// then across the whole output. It either succeeds with exactly the output
// of an unlimited run, or fails with 73 or 74; a failed file write leaves
// every file as it was, a failed standard output after the files leaves them
// whole.
TEST_F(CliOutput, NoCommandReportsSuccessOverAFailedWrite) {
  const fs::path work = dir_ / "work";
  // The manifest records 4 bytes for rom_s0.hex, matching "old\n", so the old file counts as an
  // earlier run's own and may be replaced without --force.
  const Tree earlierExport = {{"rom/.iirdesign-set", "iirdesign file set\n4 rom_s0.hex\n"},
                              {"rom/rom_s0.hex", "old\n"},
                              {"rom/notes.txt", "mine\n"}};
  const Tree earlierHdl = {{"hdl/.iirdesign-set", "iirdesign file set\n4 README.txt\n"},
                           {"hdl/README.txt", "old\n"}};
  struct Command {
    std::vector<std::string> args;
    Tree earlier;
  };
  const Command commands[] = {
      {lowPass({"design", "--report", "parameters"}), {}},
      {lowPass({"design", "--json", "--word-length", "12"}), {}},
      {lowPass({"simulate", "--samples", "20"}), {}},
      {lowPass({"simulate", "--json", "--samples", "20"}), {}},
      {{"plot", "pole-zero", "--csv", (work / "pz.csv").string()}, {{"pz.csv", "old\n"}}},
      {lowPass({"export", "--format", "hex", "--word-length", "12", "--out",
                (work / "rom").string()}),
       earlierExport},
      {{"hdl", "--lang", "verilog", "--word-length", "8", "--samples", "4", "--out",
        (work / "hdl").string()},
       earlierHdl},
  };
  for (const Command& command : commands) {
    const std::string what = command.args[0] + " " + command.args[1];
    plant(work, command.earlier);
    const Tree earlier = tree(work);
    const Outcome reference = iirdesign(command.args);
    ASSERT_EQ(reference.code, kExitOk) << what << ": " << reference.err;
    const Tree written = tree(work);
    // `total` is every byte the run must write: standard output plus each file that is new or
    // changed. Unchanged files such as notes.txt are not counted.
    std::size_t total = reference.out.size();
    for (const auto& [name, text] : written) {
      if (earlier.count(name) == 0 || earlier.at(name) != text) {
        total += text.size();
      }
    }
    std::vector<std::size_t> budgets;
    // Every budget below 300 (or below `total`), then about 40 evenly spaced steps, and finally
    // `total - 1` and `total`, the two sides of the exact threshold.
    for (std::size_t n = 0; n < std::min<std::size_t>(total, 300); ++n) budgets.push_back(n);
    for (std::size_t n = 300; n < total; n += std::max<std::size_t>(1, total / 40)) {
      budgets.push_back(n);
    }
    budgets.push_back(total - 1);
    budgets.push_back(total);
    int failures = 0;
    for (std::size_t n : budgets) {
      plant(work, command.earlier);
      ByteBudget budget(n);
      BudgetBuffer buffer(budget);
      std::ostream out(&buffer);
      ScopedFileWriter writer(budgetWriter(budget));
      const Outcome r = iirdesign(command.args, &out);
      const Tree after = tree(work);
      // A success is allowed only with the full budget, and then standard output and every file
      // must match the unlimited run.
      if (r.code == kExitOk) {
        EXPECT_GE(n, total) << what << " succeeded with " << n << " of " << total << " bytes";
        EXPECT_EQ(buffer.text, reference.out) << what << ", " << n << " bytes";
        EXPECT_EQ(after, written) << what << ", " << n << " bytes";
        continue;
      }
      ++failures;
      EXPECT_LT(n, total) << what;
      if (r.code == kExitCantCreate) {
        // A failed file write must leave the folder exactly as it was before the run.
        EXPECT_EQ(after, earlier) << what << " failed at byte " << n;
      } else {
        EXPECT_EQ(r.code, kExitIoError) << what << ", " << n << " bytes: " << r.err;
        // When standard output fails, the files were either not yet touched or already fully
        // written, never half-written.
        EXPECT_TRUE(after == earlier || after == written)
            << what << " failed at byte " << n;
      }
    }
    // Of all the budgets, only the last (`total` itself) may succeed.
    EXPECT_EQ(failures, static_cast<int>(budgets.size()) - 1) << what;
  }
}

}  // namespace
}  // namespace iir::cli
