// The decimal conversion: the kind and digits of a single by its bits,
// worked values of toDecimal and roundOffDigits, the digits against the
// exact value of generated singles, and toDecimal against the conversion
// taken one power of two at a time.
#include "numbers/decimal_conversion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/generated_singles.hpp"

namespace pelm::numbers {
namespace {

float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(DecimalConversion, HeaderExamples) {
  DecimalValue value = decimalValueOf(0.125f);
  EXPECT_EQ(value.kind, ValueKind::Finite);
  EXPECT_EQ(value.significand, 1250000000000000u);
  EXPECT_EQ(value.exponent, -16);
  value = decimalValueOf(-0.0f);
  EXPECT_EQ(value.kind, ValueKind::Zero);
  EXPECT_TRUE(value.negative);
  EXPECT_EQ(value.significand, 0u);
  EXPECT_EQ(value.exponent, 0);
  value = decimalValueOf(single(0xFFC00000));
  EXPECT_EQ(value.kind, ValueKind::Indefinite);
  EXPECT_TRUE(value.negative);
  EXPECT_EQ(value.significand, 11234u);
  EXPECT_EQ(value.exponent, -4);
  std::uint64_t significand = 0;
  int exponent = 0;
  toDecimal(1.0, significand, exponent);
  EXPECT_EQ(std::pair(significand, exponent), std::pair(std::uint64_t{1000000000000000}, -15));
  toDecimal(0.125, significand, exponent);
  EXPECT_EQ(std::pair(significand, exponent), std::pair(std::uint64_t{1250000000000000}, -16));
  EXPECT_EQ(roundOffDigits(125, 1), 13u);
  EXPECT_EQ(roundOffDigits(124, 1), 12u);
  EXPECT_EQ(roundOffDigits(995, 2), 10u);
  EXPECT_EQ(roundOffDigits(7, 0), 7u);
}

TEST(DecimalConversion, DecimalValueFollowsTheBits) {
  DecimalValue v = decimalValueOf(-0.0f);
  EXPECT_EQ(v.kind, ValueKind::Zero);
  EXPECT_TRUE(v.negative);
  EXPECT_EQ(v.digitCount, 0);
  EXPECT_EQ(v.significand, 0u);

  v = decimalValueOf(-0.125f);
  EXPECT_EQ(v.kind, ValueKind::Finite);
  EXPECT_TRUE(v.negative);
  EXPECT_EQ(v.significand, 1250000000000000u);
  EXPECT_EQ(v.exponent, -16);
  EXPECT_EQ(v.digitCount, 16);

  const struct {
    std::uint32_t bits;
    ValueKind kind;
    bool negative;
  } specials[] = {
      {0x7F800000, ValueKind::Infinity, false},  {0xFF800000, ValueKind::Infinity, true},
      {0xFFC00000, ValueKind::Indefinite, true}, {0x7FC00000, ValueKind::OtherNaN, false},
      {0xFFC00001, ValueKind::OtherNaN, true},   {0x7F800001, ValueKind::OtherNaN, false},
      {0xFFFFFFFF, ValueKind::OtherNaN, true},
  };
  for (const auto& s : specials) {
    v = decimalValueOf(single(s.bits));
    EXPECT_EQ(v.kind, s.kind) << std::hex << s.bits;
    EXPECT_EQ(v.negative, s.negative) << std::hex << s.bits;
    EXPECT_EQ(v.significand, 11234u);
    EXPECT_EQ(v.exponent, -4);
    EXPECT_EQ(v.digitCount, 5);
  }
}

TEST(DecimalConversion, ToDecimalGivesSixteenDigits) {
  const struct {
    double magnitude;
    std::uint64_t significand;
    int exponent;
  } cases[] = {
      {1.0, 1000000000000000, -15},
      {0.125, 1250000000000000, -16},
      {1e6, 1000000000000000, -9},
      {3.4e38f, 3399999952144364, 23},
      {std::numeric_limits<float>::max(), 3402823466385289, 23},
      {std::numeric_limits<float>::denorm_min(), 1401298464324817, -60},
      // 36896522799511764992: the divisions by 5 round up on the way, one
      // above the correctly rounded 3689652279951176.
      {single(0x600002B2), 3689652279951177, 4},
      // 7.4268818609215304758e-44: a halving tie goes to the even neighbour.
      {single(0x00000035), 7426881860921530, -59},
      // Just below 1e-299: the last rounding carries to 17 digits, which
      // must come back to 16.
      {std::bit_cast<double>(std::uint64_t{0x01DAC9A7B3B7302F}), 1000000000000000, -314},
      {0.0, 0, 0},
  };
  for (const auto& c : cases) {
    std::uint64_t significand = 1;
    int exponent = 1;
    toDecimal(c.magnitude, significand, exponent);
    EXPECT_EQ(significand, c.significand) << c.magnitude;
    EXPECT_EQ(exponent, c.exponent) << c.magnitude;
  }
}

TEST(DecimalConversion, RoundOffDigitsRoundsHalfUp) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t m;
    int k;
    std::uint64_t result;
  } cases[] = {
      {125, 1, 13},
      {124, 1, 12},
      {15, 1, 2},
      {4, 1, 0},
      {5, 1, 1},
      {125, 0, 125},
      {125, -3, 125},
      {1250000000000000, 14, 13},
      {9999999999999999, 1, 1000000000000000},
      {kMax, 19, 2},
      {5000000000000000000, 19, 1},
      {4999999999999999999, 19, 0},
      {kMax, 20, 0},
      {kMax, 1000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(roundOffDigits(c.m, c.k), c.result) << c.m << ' ' << c.k;
}

TEST(DecimalConversion, ToDecimalStaysWithinOneInTheSixteenthDigit) {
  int inexact = 0;
  int checked = 0;
  for (const float value : test_support::generatedSingles(50000, 50000)) {
    if (!std::isfinite(value) || value == 0.0f) continue;
    ++checked;
    std::uint64_t s = 0;
    int e = 0;
    toDecimal(std::fabs(double{value}), s, e);
    ASSERT_GE(s, 1000000000000000u) << value;
    ASSERT_LT(s, 10000000000000000u) << value;
    // The first 18 exact digits, in units of 10^(leadPower - 17).
    char buffer[256];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(double{value}),
                                   std::chars_format::scientific, 120)
                         .ptr;
    const std::string text(buffer, end);
    const std::string digits = text.substr(0, 1) + text.substr(2, 17);
    const int leadPower = std::stoi(text.substr(text.find('e') + 1));
    const std::uint64_t exact = std::stoull(digits);
    // S's first digit sits at the exact value's, or one above it when the
    // rounding carried.
    const int shift = e - (leadPower - 17);
    ASSERT_TRUE(shift == 2 || (shift == 3 && s == 1000000000000000u)) << value;
    std::uint64_t unit = 1;
    for (int i = 0; i < shift; ++i) unit *= 10;
    const std::uint64_t ours = s * unit;
    const std::uint64_t difference = ours > exact ? ours - exact : exact - ours;
    EXPECT_LT(static_cast<long double>(difference) / static_cast<long double>(exact), 1e-15L)
        << value;
    // At most one off the correctly rounded 16 digits: half a unit, plus
    // what the halvings and divisions by 5 lost.
    EXPECT_LT(difference, unit + unit / 2) << value;
    if (difference * 2 > unit) ++inexact;
  }
  EXPECT_GT(checked, 90000);
  // The intermediate roundings very seldom decide the last digit.
  EXPECT_LT(inexact, checked / 1000);
}

// The conversion step by step, one power of two at a time, as its rules give
// it; toDecimal takes shortcuts through the steps that cannot round.
std::pair<std::uint64_t, int> stepByStep(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  std::uint64_t m = biased == 0 ? fraction : fraction + (std::uint64_t{1} << 52);
  int p = biased == 0 ? -1074 : biased - 1075;
  int e = 0;
  for (; p > 0; --p) {
    if (m < (std::uint64_t{1} << 63)) {
      m *= 2;
    } else {
      m = (m - 3) / 5 + 1;
      ++e;
    }
  }
  for (; p < 0; ++p) {
    if (m <= 0x3333333333333333U) {
      m *= 5;
      --e;
    } else {
      m = m / 2 + ((m & 3) == 3 ? 1 : 0);
    }
  }
  int digits = 0;
  for (std::uint64_t v = m; v != 0; v /= 10) ++digits;
  if (digits > 16) {
    m = roundOffDigits(m, digits - 16);
    e += digits - 16;
    if (m == 10000000000000000ULL) {
      m = 1000000000000000ULL;
      ++e;
    }
  }
  return {m, e};
}

TEST(DecimalConversion, ToDecimalMatchesTheStepByStepConversion) {
  std::mt19937_64 random(20261215);
  std::vector<double> values;
  // Every single exponent with random and extreme significands, then random
  // single and double bit patterns.
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t fraction : {0u, 1u, 0x7FFFFFu, 0x400000u, 0x155555u}) {
      values.push_back(single((exponent << 23) | fraction));
    }
    for (int i = 0; i < 200; ++i) {
      values.push_back(single((exponent << 23) | static_cast<std::uint32_t>(random() & 0x7FFFFF)));
    }
  }
  for (int i = 0; i < 200000; ++i) {
    values.push_back(single(static_cast<std::uint32_t>(random() % 0x7F800000u) + 1));
    const std::uint64_t bits = random() % 0x7FF0000000000000ULL + 1;
    values.push_back(std::bit_cast<double>(bits));
  }
  for (const double value : values) {
    if (value == 0) continue;  // the conversion is for non-zero magnitudes
    std::uint64_t significand = 0;
    int exponent = 0;
    toDecimal(value, significand, exponent);
    const auto [expectedSignificand, expectedExponent] = stepByStep(value);
    ASSERT_EQ(significand, expectedSignificand) << std::hexfloat << value;
    ASSERT_EQ(exponent, expectedExponent) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace pelm::numbers
