// The number text of entry fields: integer text against strtoul/strtoumax,
// real text against strtod of the C locale, the short decimal way up to its
// edges, and round trips of printed doubles.
#include "numbers/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace pelm::numbers {
namespace {

// Equal to the bit, except that any two NaNs of the same sign are equal.
::testing::AssertionResult sameDouble(double actual, double expected) {
  const bool bothNaN =
      std::isnan(actual) && std::isnan(expected) && std::signbit(actual) == std::signbit(expected);
  if (bothNaN || std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "got %a, want %a", actual, expected);
  return ::testing::AssertionFailure() << text;
}

TEST(NumberText, HeaderExamples) {
  EXPECT_EQ(textToInt32("-5", 2), -5);
  EXPECT_EQ(textToInt32("12abc", 5), 12);
  EXPECT_EQ(textToInt32("&O17", 4), 15);
  EXPECT_EQ(textToInt32("&17", 3), 15);
  EXPECT_EQ(textToInt32("&B101", 5), 5);
  EXPECT_EQ(textToInt32("1234", 2), 12);
  EXPECT_EQ(textToInt64("&HFFFFFFFFFFFFFFFF", 18), -1);
  EXPECT_EQ(textToInt64("99999999999999999999", 20), -1);
  EXPECT_TRUE(sameDouble(textToReal("1.5e2", 5), 150.0));
  EXPECT_TRUE(sameDouble(textToReal("0x1.8p3", 7), 12.0));
  const double nan = textToReal("-nan", 4);
  EXPECT_TRUE(std::isnan(nan) && std::signbit(nan));
  EXPECT_TRUE(sameDouble(textToReal("1e400", 5), std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(sameDouble(textToReal("1e-310", 6), 1e-310));
  EXPECT_EQ(std::fpclassify(textToReal("1e-310", 6)), FP_SUBNORMAL);
  EXPECT_TRUE(sameDouble(textToReal("abc", 3), 0.0));
  EXPECT_TRUE(sameDouble(textToReal("1e", 2), 1.0));
  EXPECT_TRUE(sameDouble(textToReal("0x", 2), 0.0));
  EXPECT_TRUE(sameDouble(textToReal("-abc", 4), 0.0));
}

TEST(NumberText, IntegerTextFollowsStrtoulAndTheRadixPrefixes) {
  struct Case {
    std::string text;
    std::int32_t int32;
    std::int64_t int64;
  };
  // clang-format off
  const Case cases[] = {
      {"", 0, 0}, {"   ", 0, 0}, {" 12", 12, 12},
      {"\t\v12", 12, 12},  // strtoul skips all white space after the spaces
      {"&", 0, 0}, {" &H10", 16, 16}, {"+7", 7, 7}, {"-7", -7, -7}, {"- 7", 0, 0},
      {"+-7", 0, 0}, {"12abc", 12, 12}, {std::string("1\0" "2", 3), 1, 1},
      {"4294967295", -1, 4294967295},
      {"4294967296", -1, 4294967296},    // beyond 32 bits: the maximum
      {"-4294967296", -1, -4294967296},  // whatever the sign
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), -2147483648},
      {"18446744073709551615", -1, -1}, {"18446744073709551616", -1, -1},
      {"-18446744073709551616", -1, -1},
      {"9223372036854775808", -1, std::numeric_limits<std::int64_t>::min()},
      {"&O777", 511, 511}, {"&777", 511, 511}, {"&9", 0, 0}, {"&B102", 2, 2}, {"&h-1", 0, 0},
      {"&H100000001", 1, 4294967297},  // radix digits wrap
      {"&HFFFFFFFFFFFFFFFFF", -1, -1}, {"&HaBcDeF", 0xABCDEF, 0xABCDEF},
  };
  // clang-format on
  for (const Case& c : cases) {
    const int length = static_cast<int>(c.text.size());
    EXPECT_EQ(textToInt32(c.text.data(), length), c.int32) << c.text;
    EXPECT_EQ(textToInt64(c.text.data(), length), c.int64) << c.text;
  }
  EXPECT_EQ(textToInt32("1234", 2), 12);  // the length bounds the text
}

TEST(NumberText, DecimalIntegerTextMatchesStrtoumax) {
  std::mt19937 random(7);
  const char alphabet[] = "0123456789999+- \t&x";
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    const std::size_t start = text.find_first_not_of(' ');
    if (start != std::string::npos && text[start] == '&' && text.size() - start > 1) continue;
    const auto expected = static_cast<std::int64_t>(std::strtoumax(text.c_str(), nullptr, 10));
    ASSERT_EQ(textToInt64(text.data(), static_cast<int>(text.size())), expected) << text;
  }
}

// strtod of the C locale, with +0 for text that holds no number (some C
// libraries keep the sign they saw; the field grammar does not).
double referenceReal(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end == text ? 0.0 : value;
}

TEST(NumberText, RealTextMatchesStrtodOfTheCLocale) {
  const char* fixed[] = {
      "1e-310",
      "-1e-310",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
      "1e-400",
      "-1e-400",
      "1e400",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "0x1p-1074",
      "0x1p-1075",
      "0x1p1024",
      "-0x1p-1080",
      "0x1.fffffffffffff8p1023",
      " +.5e-3",
      "-0x",
      "-0xg",
      "0xinf",
      "0x-1",
      "-x",
      "nan(",
      "-nan(1)",
      "infinit",
      "1e+",
      "\t\n-7",
      "0X1P3",
      ".e1",
      "0x.p1",
      "00000000000000000001e-330",
      "0.000000000000000000000000000000000000000000000000000000000000001e-260",
  };
  for (const char* text : fixed) {
    const double expected = referenceReal(text);
    EXPECT_TRUE(sameDouble(textToReal(text, static_cast<int>(std::strlen(text))), expected))
        << text;
  }
  std::mt19937 random(11);
  const char alphabet[] = "0123456789012345678901234567890.eE+-xXpPaAfFinINtyTYd( )\v";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    const double expected = referenceReal(text.c_str());
    ASSERT_TRUE(sameDouble(textToReal(text.data(), length), expected)) << text;
  }
}

// Numbers as people type them take a short way (their digits and power of
// ten exact in binary64); its edges must round as the general conversion.
TEST(NumberText, ShortDecimalTextIsCorrectlyRoundedUpToItsEdges) {
  // 2^53 and just past it, 10^22 and 10^23, digits that fit only after the
  // point moves, and numbers as typed.
  std::istringstream fixed(
      "9007199254740992 9007199254740993. 9007199254740993e0 9007199254740995.0 "
      "0.9007199254740992 0.9007199254740993 9007.199254740993 9.007199254740993e-7 "
      "900719925474099.3e1 900719925474099.5e1 1e22 1e23 1.5e22 9007199254740991e22 "
      "1e-22 1e-23 123456789012345e-22 .0000000000000000000001 0.00000000000000000000001 "
      "4.35 0.1 0.3 2.675 67.37 0.9374 135.6 1e+03 1e 1e+ 5. .5 0.0e99999 1.e5 "
      "000000000000000000000001.5");
  for (std::string text; fixed >> text;) {
    const double expected = referenceReal(text.c_str());
    EXPECT_TRUE(sameDouble(textToReal(text.data(), static_cast<int>(text.size())), expected))
        << text;
  }
  std::mt19937_64 random(5);
  for (int i = 0; i < 300000; ++i) {
    std::string text = std::to_string(random() >> (random() % 64));
    const auto point = static_cast<std::size_t>(random() % (text.size() + 2));
    if (point <= text.size()) text.insert(point, ".");
    if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    const double expected = referenceReal(text.c_str());
    ASSERT_TRUE(sameDouble(textToReal(text.data(), static_cast<int>(text.size())), expected))
        << text;
  }
}

TEST(NumberText, RealTextRoundTripsEveryPrintedDouble) {
  std::mt19937_64 random(3);
  for (int i = 0; i < 100000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (std::isnan(value)) continue;
    char text[64];
    int length = std::snprintf(text, sizeof text, "%.17g", value);
    ASSERT_TRUE(sameDouble(textToReal(text, length), value)) << text;
    length = std::snprintf(text, sizeof text, "%a", value);
    ASSERT_TRUE(sameDouble(textToReal(text, length), value)) << text;
  }
}

}  // namespace
}  // namespace pelm::numbers
