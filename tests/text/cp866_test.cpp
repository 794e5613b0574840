/*
 * Checks the text encoders against fixed tables: toCp866 maps Cyrillic letters, box-drawing
 * characters and plain ASCII to single bytes and writes a question mark for anything it cannot
 * map, while toUtf8 and fromUtf8 round-trip and fromUtf8 puts U+FFFD where the input is malformed.
 */
#include "report_text/cp866.hpp"

#include <gtest/gtest.h>

#include <string>

namespace iir::text {
namespace {

TEST(Cp866, CyrillicAndPseudographicsMapToTheirCodes) {
  struct Case {
    std::u32string text;
    std::string bytes;
  } cases[] = {
      {U"АЯ", "\x80\x9F"},
      {U"ап", "\xA0\xAF"},
      {U"ря", "\xE0\xEF"},
      {U"Ёё", "\xF0\xF1"},
      {U"░▒─│┐", "\xB0\xB1\xC4\xB3\xBF"},
      {U"Fн: 0.3\r\n", "F\xAD: 0.3\r\n"},
      {U"", ""},
  };
  // The empty case checks that no characters give no bytes.
  for (const Case& c : cases) EXPECT_EQ(toCp866(c.text), c.bytes);
}

TEST(Cp866, UnmappableCharacterBecomesQuestionMarkAndTheRestSurvives) {
  EXPECT_EQ(toCp866(U"a€б✓c"), "a?\xA1?c");
}

TEST(Utf8, RoundTripAndInvalidInput) {
  std::u32string text = U"Звено 12 — ░";
  // The literal below is split so each hex escape ends after two digits instead of taking in the
  // following letter.
  EXPECT_EQ(fromUtf8(toUtf8(text)), text);
  EXPECT_EQ(toUtf8(U"дБ"), "\xD0\xB4\xD0\x91");
  // A stray continuation byte and a truncated sequence at the end.
  EXPECT_EQ(fromUtf8("a\x80"
                     "b\xD0"),
            U"a\uFFFDb\uFFFD");
}

}  // namespace
}  // namespace iir::text
