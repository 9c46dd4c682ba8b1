// One value laid out under a mask, as text: the value's 16 decimal digits
// (decimal_conversion.hpp) rounded half up to the field, widened behind a
// "%" by up to three digits, else put in an exponent form; infinities and
// NaNs print as 1.1234 with letters. Pure: the console's mask formatter
// writes these texts, and any other program gets the same ones.
//   "#.## ": 0.125 -> "0.13 "   0.995 -> "1.00 "   99.5 -> "%99.50 "
//   "### ":  999999.5 -> "% 10E+5 "   +inf -> "%  1 "
//
// A mask is literal text around number fields; a field is a run of '#' digit
// positions with at most one '.' ("##.###"), and begins at a '#' or at a '.'
// followed by a '#' (so in "x.y" the '.' is literal text).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "numbers/decimal_conversion.hpp"

namespace pelm::numbers {

// A field keeps at most this many positions, point included.
constexpr int kMaskFieldLimit = 2036;
// The number text never exceeds this many characters.
constexpr int kNumberTextCapacity = 2048;

struct NumberField {
  int integerPositions = 0;
  bool point = false;
  int decimalPositions = 0;
};

// Room for the text of one value.
using ValueTextRoom = std::array<char, kNumberTextCapacity>;

// The literal text of `mask` from `position` up to the next field or the
// end; `position` moves past it.
//   takeMaskLiterals("(#) and (#)", 0) -> "(" (position 1)
std::string_view takeMaskLiterals(std::string_view mask, std::size_t& position);
// The field of `mask` that starts at `position`; `position` moves past it.
// A field beyond kMaskFieldLimit positions keeps that many.
//   parseNumberField("##.# ", 0) -> 2, point, 1 (position 4, at the " ")
NumberField parseNumberField(std::string_view mask, std::size_t& position);

// The text of `value` in `field`, without the mask's literals, in `room`
// (the view points into it). The values a display mask sees nearly always
// take the short way of fixed_decimals.hpp; the rest the general one. Both
// give the same text.
//   {2, no point} and 11.037488f -> "11"    {1, point, 1} and 3.679f -> "3.7"
//   {1, point, 2} and 0.188732f  -> "0.19"  {1, point, 2} and 99.5f  -> "%99.50"
std::string_view layOutValue(const NumberField& field, float value, ValueTextRoom& room);
// The general way alone, from the value's decimal digits.
//   {1, point, 2} with 0.125 -> "0.13"
std::string renderNumber(const NumberField& field, const DecimalValue& value);

// The whole text of one value under a fresh mask: the literals in front of
// its first field, the value in that field and the literals behind it.
//   formatWithMask("#.## ", -0.5f) -> "-.50 "   formatWithMask("x.y #", 2.0f) -> "x.y 2"
std::string formatWithMask(std::string_view mask, float value);
// The value in the mask's first field alone: the text a user reads.
//   maskedValueText("## ", 11.037488f) -> "11"    maskedValueText("#.# ", 3.679f) -> "3.7"
std::string maskedValueText(std::string_view mask, float value);

}  // namespace pelm::numbers
