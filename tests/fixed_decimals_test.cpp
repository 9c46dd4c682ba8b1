// The mask formatter's short way against its general way: the same text for
// every value and field it takes, and no answer where it must not give one.
#include "numbers/fixed_decimals.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "numbers/decimal_conversion.hpp"
#include "numbers/value_layout.hpp"
#include "tests/generated_singles.hpp"

namespace pelm::numbers {
namespace {

float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string shortText(float value, const NumberField& field) {
  char text[kFixedDecimalsCapacity];
  const int length =
      fixedDecimalsText(value, field.integerPositions, field.point, field.decimalPositions, text);
  return length < 0 ? std::string("(none)") : std::string(text, static_cast<std::size_t>(length));
}

std::string generalText(float value, const NumberField& field) {
  return renderNumber(field, decimalValueOf(value));
}

// Fields the short way takes: none to 12 integer positions (a few of the
// counts between), with no point, a point alone, or one or two decimals.
std::vector<NumberField> shortFields() {
  std::vector<NumberField> fields;
  for (const int integers : {0, 1, 2, 3, 5, 12}) {
    fields.push_back({integers, false, 0});
    for (int decimals = 0; decimals <= 2; ++decimals) fields.push_back({integers, true, decimals});
  }
  return fields;
}

// Gives the general way's text, or declines where the general way writes the
// exponent form (or the field or value is not one it takes).
void expectSameOrDeclined(float value, const NumberField& field) {
  const std::string mine = shortText(value, field);
  const std::string general = generalText(value, field);
  if (mine == "(none)") {
    const bool mustDecline = general.find('E') != std::string::npos || field.decimalPositions > 2 ||
                             field.integerPositions > 12 || std::signbit(value) ||
                             !std::isfinite(value) || value >= 0x1p40f;
    ASSERT_TRUE(mustDecline) << std::hexfloat << value << " in " << field.integerPositions << '.'
                             << field.decimalPositions << " gives " << general;
  } else {
    ASSERT_EQ(mine, general) << std::hexfloat << value << " in " << field.integerPositions << '.'
                             << field.decimalPositions;
  }
}

TEST(FixedDecimals, HeaderExamples) {
  EXPECT_EQ(shortText(0.125f, {1, true, 2}), "0.13");
  EXPECT_EQ(shortText(99.5f, {1, true, 2}), "%99.50");
  EXPECT_EQ(shortText(7.5f, {3, false, 0}), "  8");
  EXPECT_EQ(shortText(999.5f, {3, false, 0}), "%1000");
}

TEST(FixedDecimals, DeclinesWhatOnlyTheGeneralWayShows) {
  const struct {
    float value;
    NumberField field;
  } cases[] = {
      {-0.5f, {1, true, 2}},                                     // a sign
      {-0.0f, {1, true, 2}},                                     // the sign bit alone
      {std::numeric_limits<float>::infinity(), {3, false, 0}},   // letters
      {std::numeric_limits<float>::quiet_NaN(), {3, false, 0}},  // letters
      {0.5f, {1, true, 3}},                                      // three decimals
      {0.5f, {13, false, 0}},                                    // too many positions
      {0x1p40f, {12, false, 0}},                                 // too large
      {10000.0f, {1, true, 2}},                                  // the exponent form
      {999999.5f, {3, false, 0}},                                // the exponent form
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortText(c.value, c.field), "(none)") << c.value;
  }
}

// The places where rounding can go wrong: the singles nearest each half-way
// point of one and two decimals, and their neighbours.
TEST(FixedDecimals, MatchesTheGeneralWayAroundEveryHalfWayPoint) {
  const std::vector<NumberField> fields = shortFields();
  for (int decimals = 0; decimals <= 2; ++decimals) {
    const double unit = std::pow(10.0, -decimals);
    for (int k = 0; k < 10000; ++k) {
      const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>((k + 0.5) * unit));
      for (std::uint32_t step = 0; step < 5; ++step) {
        const float value = single(bits + step - 2);
        for (const NumberField& field : fields) expectSameOrDeclined(value, field);
      }
    }
  }
}

TEST(FixedDecimals, MatchesTheGeneralWayForGeneratedSingles) {
  const std::vector<NumberField> fields = shortFields();
  for (const float value : test_support::generatedSingles(20000, 20000)) {
    for (const NumberField& field : fields) expectSameOrDeclined(value, field);
  }
  // The smallest values: subnormals, and the tiniest normals.
  for (std::uint32_t bits = 0; bits < 0x01000000U; bits += 4099) {
    for (const NumberField& field : fields) expectSameOrDeclined(single(bits), field);
  }
}

// An optional run over every non-negative single below 2^40 in the four
// display fields (minutes).
TEST(FixedDecimals, DISABLED_MatchesTheGeneralWayForEveryDisplayValue) {
  const NumberField fields[] = {{1, true, 2}, {1, true, 1}, {2, false, 0}, {3, false, 0}};
  for (std::uint32_t bits = 0; bits < 0x53800000U; ++bits) {
    for (const NumberField& field : fields) expectSameOrDeclined(single(bits), field);
  }
}

}  // namespace
}  // namespace pelm::numbers
