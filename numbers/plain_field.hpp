// Plain entry fields, scanned and converted in one pass: the shape nearly
// every batch entry has ("67.37 0.9374 135.6\n"), which the general field
// scan (field_reader.hpp) and conversion (number_text.hpp) handle at several
// times the cost. A plain field is optional blanks (' ', '\t'), then 1 to 15
// decimal digits with at most one '.' among them, then a blank, ',', '\n' or
// '\r'. The value and the bytes taken are those the general way gives.
#pragma once

#include <cstdint>

namespace pelm::numbers {

// Most digits a plain field holds: below 2^53, so the digits as an integer
// are exact in binary64 and the general conversion's short way applies.
constexpr int kPlainDigitLimit = 15;

// False where binary64 arithmetic runs in wider registers (the x87): there
// the general conversion takes its long way, which this one does not copy,
// and scanPlainField declines every field.
bool plainFieldsConvertDirectly();

// The plain field at `first` within the bytes [first, last), and its
// delimiter as the general scan consumes it: a ',' or '\n' that ends the
// field; a '\r' and one '\n' after it; a run of blanks and then one ',',
// '\n' or '\r' (with its '\n'), anything else after the blanks staying for
// the next field. Stores the field's binary32 value in `value` and returns
// the first byte not consumed. Returns null, `value` untouched, when the
// field is not plain or a byte needed to settle its end lies at `last` or
// beyond (the bytes may go on past the span, or not).
//   "67.37 0.9" -> 67.37f, at "0.9"     "12\r\n5" -> 12, at "5"
//   " 1. ,x"    -> 1, at "x"            ".5 \t"   -> null (the end unsettled)
//   "-5 "  "1e3 "  "1234567890123456 "  "7"      -> null
const std::uint8_t* scanPlainField(const std::uint8_t* first, const std::uint8_t* last,
                                   float& value);

// The value of a plain field with the integer `digits` (below 2^53) and
// `fraction` of them behind the '.' (0 to 15): digits / 10^fraction rounded
// to binary64, then to binary32, as the general conversion has it.
//   plainFieldValue(6737, 2) -> 67.37f
// Below kProductDigitsLimit with at most kProductFractionLimit decimals (any
// field of at most 7 digits) it multiplies by the binary64 nearest 10^-k
// instead of dividing by 10^k, with the same result (proved beside the
// code); a test compares the two ways for every such field.
float plainFieldValue(std::uint64_t digits, int fraction);
constexpr std::uint64_t kProductDigitsLimit = std::uint64_t{1} << 24;
constexpr int kProductFractionLimit = 7;

}  // namespace pelm::numbers
