/*
 * Checks InputDecoder, which turns terminal bytes into key and mouse events: feed appends the
 * events it can complete and keeps an unfinished sequence pending across calls, and timeout
 * flushes what is left, turning a lone ESC into the Esc key and a cut UTF-8 character into U+FFFD.
 * The tests cover the key table, streams cut at any point, malformed and unknown input, mouse
 * reports, and randomised bytes that must never leave the decoder waiting.
 */
#include "tui/input_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace iir::tui {
namespace {

// Decodes one chunk in a fresh decoder; thenTimeout flushes a trailing ESC or partial sequence as
// an elapsed time-out would.
std::vector<Event> decode(std::string_view bytes, bool thenTimeout = true) {
  InputDecoder d;
  std::vector<Event> out;
  d.feed(bytes, out);
  if (thenTimeout) d.timeout(out);
  return out;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  KeyCode key;
};

// Each case must give exactly one key-down event: CSI and SS3 forms of the same key, number-coded
// keys ending in ~, and an ESC or 8-bit meta prefix giving Alt keys with upper-case letters folded
// to lower case.
TEST(InputDecoder, DecodesEachKeyOfTheTable) {
  const KeyCase cases[] = {
      {"letter", "a", U'a'},
      {"cyrillic", "\xd0\x96", U'Ж'},
      {"enter cr", "\r", kbEnter},
      {"enter lf", "\n", kbEnter},
      {"tab", "\t", kbTab},
      {"backspace del", "\x7f", kbBack},
      {"backspace bs", "\x08", kbBack},
      {"lone esc", "\x1b", kbEsc},
      {"shift tab", "\x1b[Z", kbShiftTab},
      {"up csi", "\x1b[A", kbUp},
      {"up ss3", "\x1bOA", kbUp},
      {"right", "\x1b[C", kbRight},
      {"shift right", "\x1b[1;2C", kbShiftRight},
      {"home csi H", "\x1b[H", kbHome},
      {"home ss3", "\x1bOH", kbHome},
      {"home vt", "\x1b[1~", kbHome},
      {"end vt", "\x1b[4~", kbEnd},
      {"shift end", "\x1b[1;2F", kbShiftEnd},
      {"insert", "\x1b[2~", kbIns},
      {"delete", "\x1b[3~", kbDel},
      {"page down", "\x1b[6~", kbPgDn},
      {"f1 ss3", "\x1bOP", kbF1},
      {"f4 ss3", "\x1bOS", kbF4},
      {"f1 linux", "\x1b[[A", kbF1},
      {"f5 linux", "\x1b[[E", kbF5},
      {"f5", "\x1b[15~", kbF5},
      {"f6", "\x1b[17~", kbF6},
      {"f9", "\x1b[20~", kbF9},
      {"f10", "\x1b[21~", kbF10},
      {"alt x", "\x1bx", altKey(U'x')},
      {"alt shift P folds", "\x1bP", altKey(U'p')},
      {"alt cyrillic", "\x1b\xd0\x9c", altKey(U'м')},
      // xterm's 8-bit meta in a UTF-8 terminal: the key's byte with the top
      // bit set, sent as that Latin-1 character.
      {"meta alt x", "\xc3\xb8", altKey(U'x')},
      {"meta alt c", "\xc3\xa3", altKey(U'c')},
      {"meta alt shift P folds", "\xc3\x90", altKey(U'p')},
      {"latin-1 below the letters stays text", "\xc2\xb0", U'°'},
  };
  for (const KeyCase& c : cases) {
    const auto events = decode(c.bytes);
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].what, evKeyDown) << c.name;
    EXPECT_EQ(events[0].key, c.key) << c.name;
  }
}

// The cut CSI sequence is held and reported pending; the next feed completes F5 and, in the same
// call, holds the first byte of a two-byte letter until its second byte arrives.
TEST(InputDecoder, KeepsACutSequenceUntilTheRestArrives) {
  InputDecoder d;
  std::vector<Event> out;
  d.feed("\x1b[1", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.pending());
  d.feed("5~\xd0", out);  // F5, then half of a Cyrillic letter
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, kbF5);
  d.feed("\xaf", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].key, U'Я');
}

// A lone ESC could start a sequence, so feed holds it and only timeout releases it as the Esc key.
TEST(InputDecoder, EscFollowedByNothingIsEscOnlyAfterTheTimeOut) {
  InputDecoder d;
  std::vector<Event> out;
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  d.timeout(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, kbEsc);
  EXPECT_FALSE(d.pending());
}

// The second ESC does not join the first into one sequence; both come out as Esc keys.
TEST(InputDecoder, TwoEscapesAreTwoEscKeys) {
  const auto events = decode("\x1b\x1b");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, kbEsc);
  EXPECT_EQ(events[1].key, kbEsc);
}

// SGR reports are 1-based, so 10;5 becomes Point{9, 4}; M is a press and m a release, and button
// code 65 gives a wheel event with wheel 1.
TEST(InputDecoder, SgrMouseReportsPressAndRelease) {
  const auto events = decode("\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<65;1;1M");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].what, evMouseDown);
  EXPECT_EQ(events[0].where, (Point{9, 4}));
  EXPECT_EQ(events[0].buttons, mbLeft);
  EXPECT_EQ(events[1].what, evMouseUp);
  EXPECT_EQ(events[2].what, evMouseWheel);
  EXPECT_EQ(events[2].wheel, 1);
}

TEST(InputDecoder, X10MouseReport) {
  // X10 sends button, column and row as single bytes, each the value plus 32 with 1-based
  // coordinates, so 32 is button 0 pressed and 33 + 4 is column 5, x = 4 counted from zero.
  const auto events = decode(std::string("\x1b[M") + char(32) + char(33 + 4) + char(33 + 2));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].what, evMouseDown);
  EXPECT_EQ(events[0].where, (Point{4, 2}));
}

// An invalid lead byte becomes U+FFFD at once and decoding goes on; the lone lead byte at the end
// becomes U+FFFD at the time-out.
TEST(InputDecoder, MalformedBytesBecomeReplacementCharactersAndNothingIsLost) {
  const auto events = decode(
      "\xff"
      "a\xc3");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].key, U'\uFFFD');
  EXPECT_EQ(events[1].key, U'a');
  EXPECT_EQ(events[2].key, U'\uFFFD');
}

// The CSI sequence ends at its final byte x, names no key and yields nothing; the q after it still
// decodes.
TEST(InputDecoder, UnknownSequencesAreDroppedWhole) {
  const auto events = decode("\x1b[99xq");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, U'q');
}

// Every prefix split of a byte stream decodes to the same events.
TEST(InputDecoder, SplittingTheStreamAnywhereGivesTheSameEvents) {
  // The stream mixes a letter, CSI and SS3 keys, a two-byte letter, an SGR mouse press, an Alt key
  // and Enter.
  const std::string stream = "a\x1b[15~\xd0\x96\x1bOP\x1b[<0;3;4M\x1bx\r";
  const auto whole = decode(stream);
  // Each cut from 1 to size − 1 feeds the two parts to one decoder, and what and key are compared
  // event by event.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    InputDecoder d;
    std::vector<Event> out;
    d.feed(stream.substr(0, cut), out);
    d.feed(stream.substr(cut), out);
    d.timeout(out);
    ASSERT_EQ(out.size(), whole.size()) << "cut at " << cut;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].what, whole[i].what) << "cut at " << cut;
      EXPECT_EQ(out[i].key, whole[i].key) << "cut at " << cut;
    }
  }
}

// Arbitrary bytes never stall the decoder: after the time-out nothing is
// left waiting, and every key it reports is a character or a known key.
TEST(InputDecoder, ArbitraryBytesAreAlwaysConsumed) {
  // A fixed seed makes the random bytes the same on every run.
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // Takes the top eight bits of the 32-bit state.
    return static_cast<char>(state >> 24);
  };
  const std::string alphabet =
      "\x1b[O<;0123456789~MmABCDHFPQRSZ\r\t\x7f\xd0\x96"
      "a";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    // Each round decodes 1 to 12 bytes.
    const int n = 1 + (static_cast<unsigned char>(next()) % 12);
    for (int i = 0; i < n; ++i) {
      const char c = next();
      // An odd draw picks from the alphabet of sequence-building bytes and an even one keeps the
      // raw byte, so partial and run-together sequences come up often.
      bytes.push_back((c & 1) ? alphabet[static_cast<unsigned char>(c) % alphabet.size()] : c);
    }
    InputDecoder d;
    std::vector<Event> out;
    d.feed(bytes, out);
    d.timeout(out);
    EXPECT_FALSE(d.pending());
    for (const Event& e : out) {
      if (e.what != evKeyDown) continue;
      // Characters lie below kSpecialKeyBase, named keys from kbShiftTab to kbF12, and Alt keys
      // pass isAltKey.
      EXPECT_TRUE(e.key < kSpecialKeyBase || (e.key >= kbShiftTab && e.key <= kbF12) ||
                  isAltKey(e.key))
          << std::hex << e.key;
    }
  }
}

TEST(InputDecoder, ParametersTooLongForAnIntegerDoNotDerailDecoding) {
  // Found by fuzzing: the digits of a sequence parameter overflowed an int.
  // A key number that large names no key, a mouse report that far off lands
  // off the screen, an absurd modifier is ignored like any other; the key
  // after each decodes as usual.
  struct Case {
    std::string bytes;
    std::vector<KeyCode> keys;  // the key events, in order
  };
  const Case cases[] = {
      {"\x1b[99999999999999999999~a", {U'a'}},
      {"\x1bO3333333333333333Pa", {kbF1, U'a'}},
      {"\x1b[<0;99999999999;99999999999Ma", {U'a'}},
  };
  for (const Case& c : cases) {
    std::vector<KeyCode> keys;
    // Only key-down events are collected, so a mouse event from a report does not count.
    for (const Event& e : decode(c.bytes))
      if (e.what == evKeyDown) keys.push_back(e.key);
    EXPECT_EQ(keys, c.keys) << c.bytes;
  }
}

}  // namespace
}  // namespace iir::tui
