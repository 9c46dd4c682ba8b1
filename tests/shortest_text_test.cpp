// The shortest text of a binary32: the header's examples, the notation at
// its limits, and over many values (every one with PELM_EXHAUSTIVE=1, some
// ten minutes) that the text reads back as the same bits both ways (through
// binary64 as pelm reads it, and rounded once by strtof), and, for the many,
// that no text of one digit fewer does and that it is a JSON number.
#include "numbers/shortest_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "generated_singles.hpp"
#include "numbers/entry_text.hpp"
#include "numbers/number_text.hpp"

namespace pelm::numbers {
namespace {

std::string shortest(float value) {
  char out[kShortestTextRoom];
  return std::string(out, static_cast<std::size_t>(writeShortest(value, out)));
}

std::string text(const Decimal& decimal) {
  char out[kShortestTextRoom];
  return std::string(out, static_cast<std::size_t>(writeDecimal(decimal, out)));
}

float readBack(const std::string& text) {
  return static_cast<float>(textToReal(text.data(), static_cast<int>(text.size())));
}

// Rounded once to binary32 (glibc's and mingw-w64's strtof are exact).
float readOnce(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(ShortestText, HeaderExamples) {
  EXPECT_EQ(shortest(15.0f), "15");
  EXPECT_EQ(shortest(11.037488f), "11.037488");
  EXPECT_EQ(shortest(0.1f), "0.1");
  EXPECT_EQ(shortest(1e-5f), "0.00001");
  EXPECT_EQ(shortest(9.99e-6f), "9.99e-6");
  EXPECT_EQ(shortest(1e16f), "1e16");
  EXPECT_EQ(shortest(123456789e7f), "1234568000000000");
  EXPECT_EQ(shortest(3.4028235e38f), "3.4028235e38");
  EXPECT_EQ(shortest(single(1)), "1e-45");
  EXPECT_EQ(shortest(0.59917015f), "0.59917015");
  // The one value whose Dragonbox text, 7.038531e-26, reads back through
  // binary64 as its neighbour.
  EXPECT_EQ(shortest(single(0x15AE43FDU)), "7.0385307e-26");
  EXPECT_EQ(bitsOf(readBack("7.038531e-26")), 0x15AE43FEU);
  EXPECT_EQ(bitsOf(readOnce("7.038531e-26")), 0x15AE43FDU);

  const Decimal perm = shortestDecimal(11.037488f);
  EXPECT_EQ(perm.significand, 11037488U);
  EXPECT_EQ(perm.exponent, -6);
  EXPECT_FALSE(perm.negative);
  const Decimal hundred = shortestDecimal(-100.0f);
  EXPECT_EQ(hundred.significand, 1U);
  EXPECT_EQ(hundred.exponent, 2);
  EXPECT_TRUE(hundred.negative);
  const Decimal cond = shortestDecimal(3.6791627f);
  EXPECT_EQ(scaled(cond, -3).significand, 36791627U);
  EXPECT_EQ(scaled(cond, -3).exponent, -10);
  EXPECT_EQ(text(scaled(cond, -3)), "0.0036791627");
}

TEST(ShortestText, SignsZerosAndValuesThatAreNotFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {-15.0f, "-15"},
      {-0.59917015f, "-0.59917015"},
      {-3.4028235e38f, "-3.4028235e38"},
      {-single(1), "-1e-45"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "nan"},
      {single(0x7F800001U), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest(c.value), c.text) << c.text;
}

// Where the notation changes, and how far the '.' moves in plain text.
TEST(ShortestText, PlainFromOneHundredThousandthToBelow1e16) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1"},
      {100.0f, "100"},
      {1234.5f, "1234.5"},
      {0.25f, "0.25"},
      {0.0001f, "0.0001"},
      {0.00001234f, "0.00001234"},
      {1.17549435e-38f, "1.1754944e-38"},      // the least normal
      {single(0x007FFFFFU), "1.1754942e-38"},  // the greatest subnormal
      {9.999999e-6f, "9.999999e-6"},
      {1e-6f, "1e-6"},
      {1e15f, "1000000000000000"},
      {9.999999e15f, "9999999000000000"},
      {1.5e16f, "1.5e16"},
      {1e30f, "1e30"},
      {16777216.0f, "16777216"},
      {16777218.0f, "16777218"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortest(c.value), c.text) << c.text;
    EXPECT_EQ(shortest(-c.value), std::string("-") + c.text) << c.text;
  }
}

// A decimal scaled on its exponent: the digits stay, the notation follows
// the new weight of the leading digit.
TEST(ShortestText, ScaledDecimalsKeepTheirDigits) {
  const struct {
    float value;
    int shift;
    const char* text;
  } cases[] = {
      {3.6791627f, -3, "0.0036791627"},
      {5.0f, -3, "0.005"},
      {0.01f, -3, "0.00001"},
      {0.001f, -3, "1e-6"},
      {123456.0f, -3, "123.456"},
      {1000.0f, -3, "1"},
      {0.0f, -3, "0"},
      {-2.5f, -3, "-0.0025"},
      {1e19f, -3, "1e16"},
      {3.4028235e38f, -3, "3.4028235e35"},
      {single(1), -3, "1e-48"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(scaled(shortestDecimal(c.value), c.shift)), c.text);
}

// The layout of every length of significand at every weight, against the
// digits placed by string steps: the plain notation's three shapes
// (0.000DIGITS, DIG.ITS, DIGITS000) and the exponent's, with each digit
// in every position (the significands are the digits 1 to 9 rotated, cut
// to their length, with a last digit that is not zero).
TEST(ShortestText, LaysOutEveryLengthOfSignificandAtEveryWeight) {
  const auto reference = [](const std::string& digits, int exponent) {
    const int leading = static_cast<int>(digits.size()) - 1 + exponent;
    if (leading < -5 || leading > 15) {
      std::string mantissa = digits.substr(0, 1);
      if (digits.size() > 1) mantissa += "." + digits.substr(1);
      return mantissa + "e" + std::to_string(leading);
    }
    if (exponent >= 0) return digits + std::string(static_cast<std::size_t>(exponent), '0');
    const int point = leading + 1;  // digits before the '.'
    if (point <= 0) return "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    const auto cut = static_cast<std::size_t>(point);
    return digits.substr(0, cut) + "." + digits.substr(cut);
  };
  for (int length = 1; length <= 9; ++length) {
    for (int rotation = 0; rotation < 9; ++rotation) {
      std::string digits;
      for (int i = 0; i < length; ++i) digits += static_cast<char>('1' + (rotation + i) % 9);
      for (const char last : {'5', '9'}) {
        digits.back() = last;
        const auto significand = static_cast<std::uint32_t>(std::stoul(digits));
        for (int exponent = -20; exponent <= 20; ++exponent) {
          ASSERT_EQ(text({significand, exponent, false}), reference(digits, exponent))
              << digits << "e" << exponent;
          ASSERT_EQ(text({significand, exponent, true}), "-" + reference(digits, exponent))
              << digits << "e" << exponent;
        }
      }
    }
  }
}

// The text is at most kShortestTextLimit characters, and nothing is
// written past kShortestTextRoom bytes.
TEST(ShortestText, WritesWithinItsRoom) {
  std::vector<float> values = test_support::generatedSingles(5000, 5000);
  values.insert(values.end(), {0.0f, -0.0f, 1e15f, -9.999999e15f, 1e-5f, -1.5e-5f, single(1),
                               std::numeric_limits<float>::max(), -1e-45f});
  for (const float value : values) {
    for (const int shift : {0, -3}) {
      char buffer[kShortestTextRoom + 8];
      std::fill(std::begin(buffer), std::end(buffer), '#');
      const int length = std::isfinite(value) && shift != 0
                             ? writeDecimal(scaled(shortestDecimal(value), shift), buffer)
                             : writeShortest(value, buffer);
      EXPECT_LE(length, kShortestTextLimit) << value;
      EXPECT_EQ(std::string(buffer + kShortestTextRoom, 8), "########") << value;
    }
  }
}

// The text of one value reads back as its bits both ways, and
// (`thorough`) is a JSON number, and no decimal of one digit fewer reads
// back so: the candidates are those within two steps of that precision
// around the value.
void expectShortest(float value, bool thorough, const std::regex& jsonNumber) {
  const std::string written = shortest(value);
  ASSERT_LE(written.size(), static_cast<std::size_t>(kShortestTextLimit));
  ASSERT_EQ(bitsOf(readBack(written)), bitsOf(value)) << written;
  ASSERT_EQ(bitsOf(readOnce(written)), bitsOf(value)) << written;
  if (!thorough) return;
  ASSERT_TRUE(std::regex_match(written, jsonNumber)) << written;
  const Decimal decimal = shortestDecimal(value);
  if (decimal.significand < 10) return;
  const std::int64_t shorter = decimal.significand / 10;
  for (std::int64_t candidate = shorter - 2; candidate <= shorter + 3; ++candidate) {
    if (candidate <= 0) continue;
    const Decimal fewer{static_cast<std::uint32_t>(candidate), decimal.exponent + 1,
                        decimal.negative};
    const std::string fewerText = text(fewer);
    ASSERT_FALSE(bitsOf(readBack(fewerText)) == bitsOf(value) &&
                 bitsOf(readOnce(fewerText)) == bitsOf(value))
        << written << " and " << fewerText;
  }
}

TEST(ShortestText, ReadsBackAsTheSameBitsAndNoShorterTextDoes) {
  const std::regex jsonNumber("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?");
  if (std::getenv("PELM_EXHAUSTIVE") != nullptr) {
    // The sign is only written in front of the digits: the positive values
    // stand for the negative ones.
    for (std::uint32_t bits = 0; bits < 0x7F800000U; ++bits) {
      expectShortest(single(bits), false, jsonNumber);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  std::vector<float> values = test_support::generatedSingles(20000, 20000);
  // Every subnormal pattern of few bits, the limits, and the values around
  // every power of two (where the gap below is half the gap above).
  for (std::uint32_t bits = 1; bits < 4096; ++bits) values.push_back(single(bits));
  values.push_back(single(0x007FFFFFU));
  values.push_back(std::numeric_limits<float>::max());
  for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
    const std::uint32_t power = exponent << 23;
    for (std::uint32_t d = 0; d < 3; ++d) {
      values.insert(values.end(), {single(power - d), single(power + d)});
    }
  }
  // A prime stride through all of them.
  for (std::uint64_t bits = 0; bits < 0x7F800000U; bits += 7919) {
    values.push_back(single(static_cast<std::uint32_t>(bits)));
  }
  for (const float value : values) {
    if (!std::isfinite(value)) continue;
    expectShortest(value, true, jsonNumber);
    expectShortest(-value, true, jsonNumber);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The text is read back as an entry field is, too: a program can take its
// own output as input.
TEST(ShortestText, ReadsBackAsAnEntryField) {
  for (const float value : test_support::generatedSingles(2000, 2000)) {
    // The field grammar reads "-0" as integer text: +0.
    if (!std::isfinite(value) || value == 0) continue;
    const std::string line = shortest(value) + " 1 1";
    EXPECT_EQ(std::bit_cast<std::uint32_t>(readLineEntry(line).perm),
              std::bit_cast<std::uint32_t>(value))
        << line;
  }
}

}  // namespace
}  // namespace pelm::numbers
