// The mask formatter against exact decimals: the shown texts compared with
// half-up rounding of the exact value of generated singles, and an optional
// run over every bit pattern.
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
#include "numbers/value_layout.hpp"
#include "platform/model/model_console.hpp"
#include "tests/generated_singles.hpp"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace pelm::console {
// The texts are laid out by the number library.
using namespace pelm::numbers;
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

TEST(MaskFormatter, FormatsLikeHalfUpRoundingOfTheExactValue) {
  const struct {
    const char* mask;
    int integers;
    int decimals;
  } fields[] = {{"#.##", 1, 2},    {"#.#", 1, 1},     {"##", 2, 0},    {"###", 3, 0},
                {"##.####", 2, 4}, {"###.###", 3, 3}, {"######", 6, 0}};
  for (const float value : test_support::generatedSingles(16000, 4000)) {
    if (!std::isfinite(value)) continue;
    const std::string exact = exactFixed(value);
    for (const auto& f : fields) {
      ASSERT_EQ(formatWithMask(f.mask, value),
                referenceText(f.integers, f.decimals, std::signbit(value), exact))
          << std::hexfloat << value << " with " << f.mask;
    }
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
