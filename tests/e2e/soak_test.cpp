// Soak: a long seeded stream of random keys — function keys, Alt-letters,
// Tab, arrows, digits, letters, Esc, Enter — into the running program. It
// must never crash, hang or show a NaN, and at the end it must still quit
// with Alt-X and exit code 0 (under the sanitizers a leak or a sanitizer
// report makes that code non-zero). IIR_SOAK_KEYS sets the number of keys
// (500 by default), IIR_SOAK_SEED replays a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "pty_screen.hpp"
#include "e2e_support.hpp"

namespace iir::test::reliability {
namespace {

long environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && value >= 0 ? value : fallback;
}

// A number that went wrong shows as nan or inf in any of the formats.
bool showsNonFinite(const std::string& text) {
  static const std::regex pattern("(^|[^A-Za-z])[-+]?(nan|inf)([^A-Za-z]|$)", std::regex::icase);
  return std::regex_search(text, pattern);
}

class RandomKeys {
 public:
  explicit RandomKeys(std::uint64_t seed) : rng_(seed) {}

  // Sends one key; returns a short name for the log of the last keys.
  std::string send(PtyScreen& s) {
    static const Key kFunctionKeys[] = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5,
                                        Key::F6, Key::F7, Key::F8, Key::F9, Key::F10};
    static const Key kMoves[] = {Key::Up,   Key::Down,     Key::Left,      Key::Right,
                                 Key::Home, Key::End,      Key::PageUp,    Key::PageDown,
                                 Key::Tab,  Key::ShiftTab, Key::Backspace, Key::Delete};
    // Letters and signs that numbers and file names are made of; no '/', so
    // a report file name typed at random stays in the working directory.
    static const std::string kCharacters = "0123456789.,-+eEabcdxyzЕе ";
    const int pick = uniform(100);
    if (pick < 15) {
      const int i = uniform(10);
      s.press(kFunctionKeys[i]);
      return "F" + std::to_string(i + 1);
    }
    if (pick < 23) {
      char letter;
      do {
        letter = static_cast<char>('a' + uniform(26));
      } while (letter == 'x');  // Alt-X quits: kept for the end
      s.pressAlt(letter);
      return std::string("Alt-") + letter;
    }
    if (pick < 50) {
      const int i = uniform(static_cast<int>(std::size(kMoves)));
      s.press(kMoves[i]);
      return "move" + std::to_string(i);
    }
    if (pick < 72) {
      // The Cyrillic letter is two bytes in UTF-8: pick whole characters.
      std::string text;
      const int i = uniform(static_cast<int>(kCharacters.size()));
      const unsigned char c = static_cast<unsigned char>(kCharacters[i]);
      if (c < 0x80) {
        text = kCharacters.substr(i, 1);
      } else {
        text = "е";
      }
      s.type(text);
      return "'" + text + "'";
    }
    if (pick < 85) {
      s.press(Key::Escape);
      // Let the lone Esc time out, so the next key is not read as Alt-key.
      s.pump(70);
      return "Esc";
    }
    s.press(Key::Enter);
    return "Enter";
  }

  int uniform(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::mt19937_64 rng_;
};

// The suite name is lower case so that `ctest -R soak` selects it.
TEST(soak, RandomKeysNeitherCrashNorHangAndAltXStillQuits) {
  const long keys = environmentNumber("IIR_SOAK_KEYS", 500);
  const auto seed = static_cast<std::uint64_t>(environmentNumber(
      "IIR_SOAK_SEED", std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff));
  std::printf("soak: %ld keys, seed %llu (IIR_SOAK_SEED=%llu replays it)\n", keys,
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));

  TempDir dir;
  const std::string printer = (dir / "printer.out").string();
  std::ofstream(printer).close();  // a printer that is there, so copies and hardcopies run
  auto screen = startProgram(dir.path(), printer);
  ASSERT_TRUE(screen->waitFor("Данные", 10000)) << screen->text();
  screen->settle();

  RandomKeys random(seed);
  std::string recent;  // the last keys, for the failure message
  int restarts = 0;
  for (long n = 0; n < keys; ++n) {
    const std::string name = random.send(*screen);
    recent = (recent.size() > 300 ? recent.substr(recent.size() - 300) : recent) + " " + name;
    screen->pump(random.uniform(12));
    if (n % 25 == 24) {
      screen->settle(30, 3000);
      ASSERT_FALSE(showsNonFinite(screen->text())) << "key " << n << ", seed " << seed << ":\n"
                                                   << screen->text();
    }
    if (!screen->running()) {
      // The menus have their own quit entry, which a random Enter can hit;
      // that is a proper end, anything else is a failure.
      const int code = screen->waitExit(2000);
      ASSERT_EQ(code, 0) << "key " << n << ", seed " << seed << ", last keys:" << recent << "\n"
                         << screen->text();
      ASSERT_FALSE(screen->altScreen());
      ++restarts;
      std::printf("soak: quit through the menu at key %ld after:%s\n", n,
                  recent.substr(recent.size() > 80 ? recent.size() - 80 : 0).c_str());
      screen = startProgram(dir.path(), printer);
      ASSERT_TRUE(screen->waitFor("Данные", 10000)) << screen->text();
      screen->settle();
    }
  }

  // Close whatever is open (dialogs, windows, pages, an alert), then quit.
  int code = -1;
  for (int attempt = 0; attempt < 12 && code == -1; ++attempt) {
    for (int i = 0; i < 4; ++i) {
      screen->press(Key::Escape);
      screen->pump(80);
    }
    screen->settle(100, 3000);
    screen->pressAlt('x');
    code = screen->waitExit(3000);
  }
  EXPECT_EQ(code, 0) << "seed " << seed << ", last keys:" << recent << "\n" << screen->text();
  EXPECT_FALSE(screen->altScreen());
  EXPECT_TRUE(screen->cursorVisible());
  std::printf("soak: %d quits through the menu on the way\n", restarts);

  // No report file shows a broken number (the printer's copy may hold
  // plot hardcopies, raw raster bytes, and is not read as text).
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (!entry.is_regular_file() || entry.path() == printer) continue;
    EXPECT_FALSE(showsNonFinite(slurp(entry.path()))) << entry.path();
  }
}

}  // namespace
}  // namespace iir::test::reliability
