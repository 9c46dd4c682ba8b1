// The mask formatter against exact decimals: the integer conversion and
// the shown texts compared with the exact value of generated singles, and
// an optional run over every bit pattern.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/mask_formatter.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "files/file_table.hpp"
#include "platform/model/model_console.hpp"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace pelm::console {
namespace {

float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// ---- Against exact decimals -------------------------------------------------

// Every single is a finite binary fraction; 150 decimals show it exactly.
std::string exactFixed(float value) {
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(double{value}),
                                    std::chars_format::fixed, 150);
  return std::string(buffer, result.ptr);
}

// Adds one to a string of decimal digits.
std::string increment(std::string digits) {
  int i = static_cast<int>(digits.size()) - 1;
  for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
    digits[static_cast<std::size_t>(i)] = '0';
  }
  if (i < 0) return "1" + digits;
  ++digits[static_cast<std::size_t>(i)];
  return digits;
}

std::string stripLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

std::string exponentText(int x) {
  std::string digits = std::to_string(x < 0 ? -x : x);
  return std::string("E") + (x < 0 ? "-" : "+") + (digits.size() > 1 ? "%" : "") + digits;
}

// The text a finite single shows in a field with `integers` positions and
// `decimals` decimals, worked out from its exact decimal digits with half-up
// rounding. Used for fields where the exponent form keeps all decimals in
// its mantissa (the masks below).
std::string referenceText(int integers, int decimals, bool negative, const std::string& exact) {
  const std::size_t point = exact.find('.');
  const std::string whole = exact.substr(0, point);
  const std::string fraction = exact.substr(point + 1);
  int available = negative ? integers - 1 : integers;
  std::string kept = whole + fraction.substr(0, static_cast<std::size_t>(decimals));
  if (fraction[static_cast<std::size_t>(decimals)] >= '5') kept = increment(kept);
  const std::string intDigits =
      stripLeadingZeros(kept.substr(0, kept.size() - static_cast<std::size_t>(decimals)));
  const int width = static_cast<int>(intDigits.size());
  const std::string sign = negative ? "-" : "";
  const std::string decimalsText =
      decimals > 0 ? "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals)) : "";
  if (width <= available + 3) {
    const bool mark = width > available;
    if (mark) available = width;
    const std::string intText = width > 0 ? intDigits : available >= 1 ? "0" : "";
    return (mark ? "%" : "") +
           std::string(static_cast<std::size_t>(available) - intText.size(), ' ') + sign + intText +
           decimalsText;
  }
  int t = available + decimals;
  if (!negative && available > 0 && t > 1) --t;
  const std::string all = whole + fraction;
  const std::size_t lead = all.find_first_not_of('0');
  int leadPower = static_cast<int>(whole.size()) - 1 - static_cast<int>(lead);
  std::string mantissa = all.substr(lead, static_cast<std::size_t>(t));
  if (all[lead + static_cast<std::size_t>(t)] >= '5') mantissa = increment(mantissa);
  if (mantissa.size() > static_cast<std::size_t>(t)) {
    mantissa.pop_back();
    ++leadPower;
  }
  const std::size_t intCount = static_cast<std::size_t>(t - decimals);
  const std::string intText = intCount > 0     ? mantissa.substr(0, intCount)
                              : available >= 1 ? "0"
                                               : "";
  return "%" + std::string(static_cast<std::size_t>(available) - intText.size(), ' ') + sign +
         intText + (decimals > 0 ? "." + mantissa.substr(intCount) : "") +
         exponentText(leadPower + 1 - t + decimals);
}

// Singles that are worth checking: decimals as typed and their neighbours
// (many sit next to a rounding tie), the limits of the fields, and random
// bit patterns.
std::vector<float> generatedSingles(int typedCount, int randomCount) {
  std::vector<float> values;
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  std::uniform_int_distribution<int> mantissa(0, 9999999);
  std::uniform_int_distribution<int> scale(0, 9);
  std::uniform_int_distribution<int> nudge(-3, 3);
  for (int i = 0; i < typedCount; ++i) {
    float typed =
        static_cast<float>(mantissa(random)) / static_cast<float>(std::pow(10.0, scale(random)));
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(typed);
    typed = single(bits + static_cast<std::uint32_t>(nudge(random)) * (bits > 3 ? 1U : 0U));
    values.push_back((i & 1) != 0 ? -typed : typed);
  }
  for (double limit = 0.995; limit < 1e9; limit *= 10) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(limit));
    for (std::uint32_t d = 0; d < 5; ++d)
      values.insert(values.end(), {single(bits - d), single(bits + d)});
  }
  for (int i = 0; i < randomCount; ++i) values.push_back(single(anyBits(random)));
  return values;
}

TEST(MaskFormatter, ToDecimalStaysWithinOneInTheSixteenthDigit) {
  int inexact = 0;
  int checked = 0;
  for (const float value : generatedSingles(50000, 50000)) {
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

TEST(MaskFormatter, FormatsLikeHalfUpRoundingOfTheExactValue) {
  const struct {
    const char* mask;
    int integers;
    int decimals;
  } fields[] = {{"#.##", 1, 2},    {"#.#", 1, 1},     {"##", 2, 0},    {"###", 3, 0},
                {"##.####", 2, 4}, {"###.###", 3, 3}, {"######", 6, 0}};
  for (const float value : generatedSingles(16000, 4000)) {
    if (!std::isfinite(value)) continue;
    const std::string exact = exactFixed(value);
    for (const auto& f : fields) {
      ASSERT_EQ(formatWithMask(f.mask, value),
                referenceText(f.integers, f.decimals, std::signbit(value), exact))
          << std::hexfloat << value << " with " << f.mask;
    }
  }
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

TEST(MaskFormatter, ToDecimalMatchesTheStepByStepConversion) {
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

// An optional run over every bit pattern (minutes): the conversion keeps 16
// digits and never decreases as the magnitude grows, and every display mask
// gives the width and the marks the rounded value calls for.
TEST(MaskFormatter, DISABLED_EveryBitPatternKeepsTheInvariants) {
  // Per display mask and sign: the rounded value fits below the first
  // limit, and needs the exponent form from the second on.
  struct Shape {
    NumberField field;
    bool negative;
    int plainWidth;
    long double fitLimit;
    long double exponentLimit;
  };
  std::vector<Shape> shapes;
  for (const auto& [integers, decimals] : {std::pair{1, 2}, {1, 1}, {2, 0}, {3, 0}}) {
    for (const bool negative : {false, true}) {
      const int available = negative ? integers - 1 : integers;
      const long double half = 0.5L * std::pow(10.0L, -decimals);
      shapes.push_back({{integers, decimals > 0, decimals},
                        negative,
                        integers + (decimals > 0 ? 1 + decimals : 0),
                        std::pow(10.0L, available) - half,
                        std::pow(10.0L, available + 3) - half});
    }
  }
  std::uint64_t previousS = 0;
  int previousE = std::numeric_limits<int>::min();
  for (std::uint32_t bits = 1; bits < 0x7F800000U; ++bits) {
    const DecimalValue v = decimalValueOf(single(bits));
    ASSERT_EQ(v.kind, ValueKind::Finite);
    ASSERT_TRUE(v.significand >= 1000000000000000u && v.significand < 10000000000000000u) << bits;
    ASSERT_TRUE(v.exponent > previousE || (v.exponent == previousE && v.significand >= previousS))
        << bits;
    previousS = v.significand;
    previousE = v.exponent;
    const long double m = single(bits);
    for (const Shape& shape : shapes) {
      DecimalValue signedValue = v;
      signedValue.negative = shape.negative;
      const std::string text = renderNumber(shape.field, signedValue);
      const bool fits = m < shape.fitLimit;
      const bool exponentForm = m >= shape.exponentLimit;
      ASSERT_EQ(text[0] == '%', !fits) << bits << ' ' << text;
      ASSERT_EQ(text.find('E') != std::string::npos, exponentForm) << bits << ' ' << text;
      const int extra = static_cast<int>(text.size()) - shape.plainWidth;
      if (fits) {
        ASSERT_EQ(extra, 0) << bits << ' ' << text;
      } else if (!exponentForm) {
        ASSERT_TRUE(extra >= 2 && extra <= 4) << bits << ' ' << text;  // "%" and 1 to 3 digits
      }
    }
  }
}

}  // namespace
}  // namespace pelm::console
