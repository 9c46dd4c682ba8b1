// The short way to the mask formatter's text for the values a display mask
// sees nearly always: a finite binary32 with its sign bit clear, in a field
// of at most two decimals, that fits the field widened by at most three
// digits. The text is the general way's (mask_formatter.hpp) character for
// character: the value rounded half up to the field's decimals, a "%" in
// front when it needed more integer positions than the field has, blanks in
// front of the digits when it needed fewer, "0" for an integer part of 0.
// It rounds the exact value, with no decimal conversion, and comes out the
// same as the general way's rounding of the value's 16 decimal digits.
//   {1 integer position, point, 2 decimals}: 0.125f -> "0.13", 99.5f -> "%99.50"
//   {3 integer positions, no point}:         7.5f -> "  8",   999.5f -> "%1000"
#pragma once

namespace pelm::numbers {

// The longest text fixedDecimalsText writes.
constexpr int kFixedDecimalsCapacity = 24;

// Writes the text for `value` in a field of `integerPositions` positions
// before the point, `point` (whether the field has one) and `decimals`
// positions behind it, into `text` (room for kFixedDecimalsCapacity
// characters), and returns its length; -1, with nothing promised about
// `text`, when this short way does not apply (a negative or non-finite value,
// more than 2 decimals, more than 12 integer positions, a value of 2^40 or
// more, or one too wide for the field: the exponent form). Then the general
// way gives the text.
int fixedDecimalsText(float value, int integerPositions, bool point, int decimals, char* text);

}  // namespace pelm::numbers
