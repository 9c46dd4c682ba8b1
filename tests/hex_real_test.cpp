// Hexadecimal real text against strtod of the C locale: the rounding at
// every edge of binary64 (halfway cases, subnormals, overflow) and digits
// far beyond the 53 bits kept.
#include "numbers/hex_real.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace pelm::numbers {
namespace {

// strtod needs the 0x prefix to read hexadecimal, while hexTextToReal is given the text after it.
double referenceHex(const std::string& afterPrefix) {
  const std::string text = "0x" + afterPrefix;
  return std::strtod(text.c_str(), nullptr);
}

::testing::AssertionResult readsAsStrtod(const std::string& text) {
  // No unsigned text reads as -1, so a call that reports success without storing a value shows up
  // as a mismatch.
  double value = -1.0;
  if (!hexTextToReal(text.data(), text.data() + text.size(), &value)) {
    return ::testing::AssertionFailure() << "no number read";
  }
  const double expected = referenceHex(text);
  // Compared as bits, so a zero of the wrong sign fails too.
  if (std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  char message[96];
  std::snprintf(message, sizeof message, "got %a, want %a", value, expected);
  return ::testing::AssertionFailure() << message;
}

TEST(HexReal, HeaderExamples) {
  const auto read = [](const std::string& text) {
    double value = -1.0;
    EXPECT_TRUE(hexTextToReal(text.data(), text.data() + text.size(), &value)) << text;
    return value;
  };
  EXPECT_EQ(read("1.8p3"), 12.0);
  EXPECT_EQ(read(".8p1"), 1.0);
  EXPECT_EQ(read("1p-1074"), 0x1p-1074);
  // Exactly halfway between 0 and the smallest subnormal, 1p-1074; the tie goes to the even
  // neighbour, zero.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(read("1p-1075")), 0u);
  // Overflow gives infinity and still counts as a number read.
  EXPECT_EQ(read("1p1024"), HUGE_VAL);
  // An exponent letter without digits after it is ignored.
  EXPECT_EQ(read("1p"), 1.0);
}

TEST(HexReal, TextWithoutADigitHoldsNoNumber) {
  for (const std::string text : {"", ".", "g", "p1", ".p1", "-1", "+1"}) {
    double value = 7.0;
    EXPECT_FALSE(hexTextToReal(text.data(), text.data() + text.size(), &value)) << text;
    // On failure the caller's value must stay as it was.
    EXPECT_EQ(value, 7.0) << text;
  }
}

TEST(HexReal, RoundsAsStrtodAtTheEdges) {
  // Thirteen hexadecimal digits after the point fill the 52 fraction bits, so an 8 as the
  // fourteenth is a tie: 1.00000000000008 falls to the even 1.0, 1.00000000000018 rises to
  // 1.0000000000002, and a nonzero digit far behind the 8 turns the first tie upwards.
  const char* cases[] = {
      "1p-1074",
      "1p-1075",
      "1.0000000000001p-1075",
      "3p-1076",
      "1p-1076",
      "1.8p-1074",
      "0.fffffffffffff8p-1022",
      "0.fffffffffffffcp-1022",
      "1.00000000000004p-1022",
      "1.fffffffffffff8p1023",
      "1.fffffffffffff7ffffp1023",
      "1.fffffffffffff7ffffffffffffffff1p1023",
      "1.00000000000008p0",
      "1.000000000000080000000000000000000001p0",
      "1.00000000000018p0",
      "1.00000000000017ffffffffffffffffffp0",
      "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.p0",
      "0.0000000000000000000000000000000000001p-900",
      "1p99999999999",
      "1p-99999999999",
      "00000000000000000000000000000000000001.p0",
      "1P+3",
      "1p+",
      "1p-",
      "1pq",
      "1.",
      "0",
      "0.0p9",
      "1.fffffep127",
      "1.ffffffp127",
      "1p-149",
      "1.000001p-150",
  };
  for (const char* text : cases) EXPECT_TRUE(readsAsStrtod(text)) << text;
}

TEST(HexReal, ManyDigitsAndExponentsRoundAsStrtod) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937_64 random(17);
  const char digits[] = "0123456789abcdefABCDEF";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 40);
    // The size less one leaves out the terminating zero of the string.
    for (int k = 0; k < length; ++k) text += digits[random() % (sizeof digits - 1)];
    // About two texts in three get a point, at any place including both ends.
    if (random() % 3 != 0) text.insert(static_cast<std::size_t>(random() % (text.size() + 1)), ".");
    if (text == ".") text = "1.";
    // Exponents that reach the subnormals and the overflow from any number
    // of digits.
    text += "p" + std::to_string(static_cast<int>(random() % 2400) - 1250);
    ASSERT_TRUE(readsAsStrtod(text)) << text;
  }
}

}  // namespace
}  // namespace pelm::numbers
