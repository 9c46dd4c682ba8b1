// The mask formatter: the worked values for the four display masks, the
// integer decimal conversion against exact decimals, the field model, and
// the writes that reach the console.
#include "console/mask_formatter.hpp"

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

constexpr const char* kMasks[4] = {"#.## ", "#.# ", "## ", "### "};

struct WorkedRow {
  const char* typed;
  float value;
  const char* texts[4];  // one per mask of kMasks
};

const WorkedRow kWorked[] = {
    {"0", 0.0f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.004", 0.004f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.005", 0.005f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.125", 0.125f, {"0.13 ", "0.1 ", " 0 ", "  0 "}},
    {"0.375", 0.375f, {"0.38 ", "0.4 ", " 0 ", "  0 "}},
    {"0.994999", 0.994999f, {"0.99 ", "1.0 ", " 1 ", "  1 "}},
    {"0.995", 0.995f, {"1.00 ", "1.0 ", " 1 ", "  1 "}},
    {"1", 1.0f, {"1.00 ", "1.0 ", " 1 ", "  1 "}},
    {"2.5", 2.5f, {"2.50 ", "2.5 ", " 3 ", "  3 "}},
    {"9.949", 9.949f, {"9.95 ", "9.9 ", "10 ", " 10 "}},
    {"9.95", 9.95f, {"9.95 ", "9.9 ", "10 ", " 10 "}},
    {"99.49", 99.49f, {"%99.49 ", "%99.5 ", "99 ", " 99 "}},
    {"99.5", 99.5f, {"%99.50 ", "%99.5 ", "%100 ", "100 "}},
    {"999.4", 999.4f, {"%999.40 ", "%999.4 ", "%999 ", "999 "}},
    {"999.5", 999.5f, {"%999.50 ", "%999.5 ", "%1000 ", "%1000 "}},
    {"999999.4", 999999.4f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "%999999 "}},
    {"999999.5", 999999.5f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 10E+5 "}},
    {"1e6", 1e6f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 10E+5 "}},
    {"1234567", 1234567.0f, {"%0.12E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 12E+5 "}},
    {"9.95e6", 9.95e6f, {"%0.10E+8 ", "%0.1E+8 ", "% 1E+7 ", "% 10E+6 "}},
    {"1e10", 1e10f, {"%0.10E+%11 ", "%0.1E+%11 ", "% 1E+%10 ", "% 10E+9 "}},
    {"1e20", 1e20f, {"%0.10E+%21 ", "%0.1E+%21 ", "% 1E+%20 ", "% 10E+%19 "}},
    {"3.4e38", 3.4e38f, {"%0.34E+%39 ", "%0.3E+%39 ", "% 3E+%38 ", "% 34E+%37 "}},
    {"+infinity", single(0x7F800000), {"%1.$0 ", "%1.$ ", "% 1 ", "%  1 "}},
    {"Indefinite", single(0xFFC00000), {"%-1.$0 ", "%-1.$ ", "%-1 ", "% -1 "}},
    {"NaN", single(0x7FC00000), {"%1.$0 ", "%1.$ ", "% 1 ", "%  1 "}},
};

TEST(MaskFormatter, WorkedValuesShowAsTabledForEveryMask) {
  for (const WorkedRow& row : kWorked) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(formatWithMask(kMasks[i], row.value), row.texts[i])
          << row.typed << " with \"" << kMasks[i] << '"';
    }
  }
}

struct Case {
  const char* mask;
  float value;
  const char* text;
};

TEST(MaskFormatter, EdgeCasesShowAsExpected) {
  const Case cases[] = {
      // Ties go away from zero on the decimal significand.
      {"#.# ", 0.25f, "0.3 "},
      {"## ", 0.5f, " 1 "},
      {"#.## ", -0.125f, "-.13 "},
      // Carries into a new digit, also at the widening limit.
      {"#.# ", 9.96f, "%10.0 "},
      {"#.## ", 9999.4f, "%9999.40 "},
      {"## ", 9999.5f, "%10000 "},
      {"## ", 99999.5f, "% 1E+5 "},
      // Negative values give one integer position to the "-".
      {"#.## ", -0.5f, "-.50 "},
      {"### ", -5.0f, " -5 "},
      {"### ", -99.5f, "%-100 "},
      {"#.## ", -1.5f, "%-1.50 "},
      {"### ", -1e6f, "%-10E+5 "},
      {"#.## ", -1e6f, "%-.10E+7 "},
      {"#.## ", -0.001f, "-.00 "},
      // The sign bit shows for zero too.
      {"#.## ", -0.0f, "-.00 "},
      {"### ", -0.0f, " -0 "},
      // Subnormals and anything below 0.005 show as zero.
      {"#.## ", single(0x00000001), "0.00 "},
      {"#.## ", single(0x007FFFFF), "0.00 "},
      {"#.## ", 0.0049999f, "0.00 "},
      // With four or more decimals the letters appear in full.
      {"#.#### ", single(0x7F800000), "1.#INF "},
      {"##.#### ", single(0x7F800000), " 1.#INF "},
      {"##.#### ", single(0xFFC00000), "-1.#IND "},
      {"##.#### ", single(0x7FC00000), " 1.#NAN "},
      {"##.#### ", single(0xFF800000), "-1.#INF "},
      {"##.#### ", single(0x7F800001), " 1.#NAN "},  // signalling
      {"##.#### ", single(0xFFC00001), "-1.#NAN "},  // not the indefinite pattern
      {"#.### ", single(0x7F800000), "%1.$00 "},
      {"##.##### ", single(0x7F800000), " 1.#INF0 "},
      // The values of the worked correction entries, with their masks.
      {"## ", 11.037488f, "11 "},
      {"#.# ", 3.67916274f, "3.7 "},
      {"#.## ", 0.188732475f, "0.19 "},
      {"#.## ", 0.0471831188f, "0.05 "},
      {"#.# ", 2.99989223f, "3.0 "},
      {"#.## ", 0.0999964103f, "0.10 "},
      {"### ", 1999.8385f, "%2000 "},
      {"#.# ", 0.999919236f, "1.0 "},
      {"#.## ", 3.09497518e-13f, "0.00 "},
      {"#.## ", 3.09497539e-10f, "0.00 "},
      // Literal text around the field, and a mask without a field.
      {"<#.#>", 2.25f, "<2.3>"},
      {"x.y ##", 7.0f, "x.y  7"},
      {".## ", 0.25f, ".25 "},
      {"", 5.0f, "%5"},
      {"", 0.0f, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatWithMask(c.mask, c.value), c.text)
        << std::bit_cast<std::uint32_t>(c.value) << " with \"" << c.mask << '"';
  }
}

TEST(MaskFormatter, DecimalValueFollowsTheBits) {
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

TEST(MaskFormatter, ToDecimalGivesSixteenDigits) {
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

// The conversion reads bits and uses integers only, so neither the rounding
// mode nor a flush of subnormals to zero changes a text.
TEST(MaskFormatter, TextDependsOnTheBitsAlone) {
  const int savedRounding = std::fegetround();
#if defined(__SSE2__)
  const unsigned savedControl = _mm_getcsr();
  _mm_setcsr(savedControl | 0x8040U);  // flush to zero, denormals are zero
#endif
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    const DecimalValue tiny = decimalValueOf(single(0x00000001));
    EXPECT_EQ(tiny.significand, 1401298464324817u) << mode;
    EXPECT_EQ(tiny.exponent, -60) << mode;
    EXPECT_EQ(formatWithMask(std::string("#.") + std::string(46, '#'), single(0x00400000)),
              "0." + std::string(38, '0') + "58774718")
        << mode;
    for (const WorkedRow& row : kWorked) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(formatWithMask(kMasks[i], row.value), row.texts[i]) << row.typed << ' ' << mode;
      }
    }
  }
#if defined(__SSE2__)
  _mm_setcsr(savedControl);
#endif
  std::fesetround(savedRounding);
}

TEST(MaskFormatter, RoundOffDigitsRoundsHalfUp) {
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

struct FieldCase {
  std::string mask;
  int integers;
  bool point;
  int decimals;
  std::size_t endsAt;
};

TEST(MaskFormatter, ParseNumberFieldReadsOneField) {
  const std::string hashes3000(3000, '#');
  const FieldCase cases[] = {
      {"#.## ", 1, true, 2, 4},
      {"### ", 3, false, 0, 3},
      {"##.#.#", 2, true, 1, 4},
      {".## ", 0, true, 2, 3},
      {"#x#", 1, false, 0, 1},
      {"#.", 1, true, 0, 2},
      {" #", 0, false, 0, 0},
      // A field keeps at most 2036 positions.
      {hashes3000, 2036, false, 0, 3000},
      {std::string(100, '#') + "." + hashes3000, 100, true, 1935, 3101},
      {std::string(2034, '#') + ".#", 2034, true, 1, 2036},
      {std::string(2035, '#') + ".##", 2035, true, 0, 2038},
      {std::string(2036, '#') + ".#", 2036, false, 0, 2038},
      {std::string(2037, '#'), 2036, false, 0, 2037},
  };
  for (const FieldCase& c : cases) {
    MaskState state;
    state.hasMask = true;
    state.mask = c.mask;
    state.remaining = c.mask.size();
    const NumberField field = parseNumberField(state);
    const std::string head = c.mask.substr(0, 12);
    EXPECT_EQ(field.integerPositions, c.integers) << head;
    EXPECT_EQ(field.point, c.point) << head;
    EXPECT_EQ(field.decimalPositions, c.decimals) << head;
    EXPECT_EQ(state.position, c.endsAt) << head;
    EXPECT_EQ(state.position + state.remaining, c.mask.size()) << head;
  }
}

TEST(MaskFormatter, WidestFieldsStayInsideTheTextBuffer) {
  const std::string wide(3000, '#');
  const std::string pointed = std::string(100, '#') + "." + wide;
  EXPECT_EQ(formatWithMask(wide, 0.0f), std::string(2035, ' ') + "0");
  // Every digit a single holds shows: the 16 significant ones, then zeros.
  EXPECT_EQ(formatWithMask(wide, 3.4e38f),
            std::string(2036 - 39, ' ') + "3399999952144364" + std::string(23, '0'));
  const float values[] = {-3.4e38f, single(0xFFC00000), single(0x80000001), -1.0f, 0.0f};
  for (const float value : values) {
    const std::string text = formatWithMask(pointed, value);
    EXPECT_EQ(text.size(), 2036u) << value;
    EXPECT_NE(text.find('.'), std::string::npos);
  }
  EXPECT_EQ(formatWithMask(pointed, single(0xFFC00000)).substr(97, 10), " -1.#IND00");
}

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

// ---- The writes on the console ----------------------------------------------

platform::ModelConfig redirectedOutput() {
  platform::ModelConfig config;
  config.outputIsConsole = false;
  return config;
}

class MaskFormatterOutput : public ::testing::Test {
 protected:
  MaskFormatterOutput() : model(redirectedOutput()) {
    resetAll();
    platform::install(&model);
  }
  ~MaskFormatterOutput() override {
    resetAll();
    platform::install(nullptr);
  }
  static void resetAll() {
    resetMaskState();
    resetTextState();
    resetScreenState();
    files::resetFileTable();
  }
  platform::ModelConsole model;
};

TEST_F(MaskFormatterOutput, OneValueWritesTheNumberThenTheLiteral) {
  for (const WorkedRow& row : kWorked) {
    for (const char* mask : kMasks) {
      const std::string before = model.standardOutput();
      model.resetCallCounts();
      EXPECT_EQ(beginMask(mask), ErrorCode::Success);
      EXPECT_EQ(formatSingle(0, row.value, 0), ErrorCode::Success);
      EXPECT_EQ(model.callCount("WriteFile"), 2u) << row.typed << " with " << mask;
      const std::string shown = model.standardOutput();
      EXPECT_EQ(endMask(0), ErrorCode::Success);
      EXPECT_EQ(model.standardOutput(), shown) << "endMask wrote";
      EXPECT_EQ(shown.substr(before.size()), formatWithMask(mask, row.value));
    }
  }
}

TEST_F(MaskFormatterOutput, UsedUpMaskStartsAgain) {
  beginMask("#.## ");
  formatSingle(0, 0.125f, 0);
  formatSingle(0, 0.25f, 0);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "0.13 0.25 ");
}

TEST_F(MaskFormatterOutput, EndMaskWritesLiteralsUpToTheNextField) {
  beginMask("(#) and (#)");
  formatSingle(0, 1.0f, 0);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "(1) and (");
  beginMask("no field");
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "(1) and (no field");
  endMask(0);  // no mask: nothing
  EXPECT_EQ(model.standardOutput(), "(1) and (no field");
}

TEST_F(MaskFormatterOutput, EndActionOneEndsTheLine) {
  beginMask("#.# ");
  formatSingle(0, 2.5f, 1);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "2.5 \r\n");
}

TEST_F(MaskFormatterOutput, BeginMaskKeepsItsOwnCopy) {
  std::string mask = "#.## ";
  beginMask(mask);
  mask = "XXXXX";
  formatSingle(0, 0.5f, 0);
  EXPECT_EQ(model.standardOutput(), "0.50 ");
}

}  // namespace
}  // namespace pelm::console
