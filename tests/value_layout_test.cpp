// A value's text under a mask without a console: the texts the calculator
// shows, and the walk over a mask's literals and fields. The layout's rules
// in detail are tested through the console in mask_formatter_test.cpp.
#include "numbers/value_layout.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "correction/ground_correction.hpp"

namespace pelm::numbers {
namespace {

TEST(ValueLayout, ShowsTheCalculatorsTexts) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {11.037488f, "11"},      {3.67916274f, "3.7"}, {0.188732475f, "0.19"},
      {0.0471831188f, "0.05"}, {99.49f, "99"},       {250.0f, "250"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskedValueText(correction::displayMask(c.value), c.value), c.text) << c.value;
  }
  EXPECT_EQ(maskedValueText("#.## ", 99.5f), "%99.50");
  EXPECT_EQ(formatWithMask("#.## ", 99.5f), "%99.50 ");
}

TEST(ValueLayout, TheShortAndTheGeneralWayGiveOneText) {
  ValueTextRoom room;
  const NumberField twoDecimals{1, true, 2};
  for (const float value : {0.125f, 0.995f, 99.5f, 7.0f, -0.5f, 1e30f}) {
    EXPECT_EQ(std::string(layOutValue(twoDecimals, value, room)),
              renderNumber(twoDecimals, decimalValueOf(value)))
        << value;
  }
}

TEST(ValueLayout, AMaskIsWalkedLiteralsAndFieldsInTurn) {
  const std::string mask = "(#) and (##.#)x.y";
  std::size_t position = 0;
  EXPECT_EQ(takeMaskLiterals(mask, position), "(");
  NumberField field = parseNumberField(mask, position);
  EXPECT_EQ(field.integerPositions, 1);
  EXPECT_FALSE(field.point);
  EXPECT_EQ(takeMaskLiterals(mask, position), ") and (");
  field = parseNumberField(mask, position);
  EXPECT_EQ(field.integerPositions, 2);
  EXPECT_EQ(field.decimalPositions, 1);
  EXPECT_EQ(takeMaskLiterals(mask, position), ")x.y");  // a '.' before no '#' is literal
  EXPECT_EQ(position, mask.size());
  EXPECT_EQ(takeMaskLiterals(mask, position), "");
}

}  // namespace
}  // namespace pelm::numbers
