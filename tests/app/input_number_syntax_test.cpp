#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "core/number_syntax.hpp"

namespace iir {
namespace {

struct NumberCase {
  const char* text;
  Real value;
};

TEST(NumberSyntax, TextsThatReadAsNumbers) {
  // Values compare exactly: the literals are the correctly rounded extended
  // values, which a conversion through double would miss (0.1, 2.5e-3).
  const NumberCase cases[] = {
      {"0.25", 0.25L},     {"-3", -3.0L},       {".5", 0.5L},    {"5.", 5.0L},      {".", 0.0L},
      {"  7", 7.0L},       {"2.5E-3", 2.5e-3L}, {"+4", 4.0L},    {"-.", 0.0L},      {"0.1", 0.1L},
      {"45", 45.0L},       {"1E+2", 100.0L},    {"007", 7.0L},   {".e5", 0.0L},     {"3e-0", 3.0L},
      {"1e4932", 1e4932L}, {"1e-4998", 0.0L},   {"0.99", 0.99L}, {"149.9", 149.9L}, {"1.e1", 10.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = parseNumber(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.value);
    EXPECT_TRUE(readsAsNumber(c.text));
    EXPECT_EQ(numberValue(c.text), c.value);
  }
}

TEST(NumberSyntax, TextsThatDoNotReadAsNumbers) {
  const char* cases[] = {
      "-",
      "+",
      "",
      "   ",
      "1e",
      "1e+",
      "7 ",
      "1,5",
      "1e5000",
      "1e4999",
      "1e-4999",
      "2e4932",
      "e5",
      "--1",
      "1..2",
      "0x10",
      "inf",
      "nan",
      "1e99999999999999999999",
      "1.5.",
      "5e2.",
      "+-1",
      "1 2",
      " -",
      "٣",
      "1e4933",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseNumber(text).has_value());
    EXPECT_FALSE(readsAsNumber(text));
    EXPECT_EQ(numberValue(text), 0.0L);
  }
}

TEST(NumberSyntax, SubnormalResultStillReads) {
  // Only overflow refuses a value; a result below the normal range is kept.
  const auto value = parseNumber("1e-4940");
  ASSERT_TRUE(value.has_value());
  EXPECT_GT(*value, 0.0L);
  EXPECT_LT(*value, std::numeric_limits<Real>::min());
}

// Switches LC_NUMERIC to a locale whose decimal separator is a comma: an
// installed one, or else one compiled for the test with localedef.
bool switchToDecimalCommaLocale(std::string& madeDir) {
  for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name)) return true;
  }
  char dir[] = "/tmp/iir_locale_XXXXXX";
  if (::mkdtemp(dir) == nullptr) return false;
  madeDir = dir;
  const std::string command =
      std::string("localedef -i ru_RU -f UTF-8 ") + dir + "/ru_RU.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", dir, 1);
  const bool switched = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
  ::unsetenv("LOCPATH");  // the other tests look for locales where they always do
  return switched;
}

TEST(NumberSyntax, DecimalPointIgnoresProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  std::string madeDir;
  const bool switched = switchToDecimalCommaLocale(madeDir);
  if (!madeDir.empty()) std::filesystem::remove_all(madeDir);  // the data stays mapped
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const auto value = parseNumber("0.5");
  const bool commaRefused = !readsAsNumber("0,5");
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 0.5L);
  EXPECT_TRUE(commaRefused);
}

}  // namespace
}  // namespace iir
