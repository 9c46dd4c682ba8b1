// The shortest decimal text of a binary32: the fewest significant digits
// that read back as the same binary32 both ways a reader may take (rounded
// once to binary32, as strtof does; or to binary64 first and then to
// binary32, as an entry field is read and as most programs read), and of
// those the nearest to the value. The digits come from Dragonbox ({fmt}'s
// fmt::detail::dragonbox::to_decimal), which rounds once; where its
// decimal lies within a binary64 step of a point half-way between two
// binary32s, the second way reads the neighbour and a longer decimal is
// sought. Of all binary32s only one is so:
//   bits 15AE43FD -> "7.0385307e-26", not Dragonbox's 7.038531e-26
// The text is laid out here, by integer steps only, so that every target
// writes the same bytes (no printf, no locale, no std::to_chars for reals).
//
// The notation is plain for 1e-5 <= |value| < 1e16, where the digits and
// the zeros around them are at most 16 characters and read at a glance;
// outside it, one digit, the rest after a '.', then 'e' and the exponent
// (no '+', no leading zeros). Both are JSON numbers, C's strtod reads them,
// as do NEC's card reader and the spreadsheets. Zero is "0" (negative zero
// "-0"); the values that are not finite are "inf", "-inf" and "nan".
//   15 -> "15"         11.037488f -> "11.037488"     0.1f -> "0.1"
//   1e-5f -> "0.00001"   9.99e-6f -> "9.99e-6"       1e16f -> "1e16"
//   123456789e7f -> "1234568000000000"  (the float is 1234567948140544)
//   3.4028235e38f -> "3.4028235e38"     the least subnormal -> "1e-45"
//
// A decimal can be scaled by a power of ten on its text, exactly: the
// conductivity 3.6791627 mS/m is 0.0036791627 S/m
//   writeDecimal(scaled(shortestDecimal(3.6791627f), -3), out) -> "0.0036791627"
#pragma once

#include <cstdint>

namespace pelm::numbers {

// (-1)^negative x significand x 10^exponent; zero has significand 0.
struct Decimal {
  std::uint32_t significand = 0;  // at most 9 digits, no trailing zero
  int exponent = 0;
  bool negative = false;
};

// The shortest decimal of a finite value (the sign kept, negative zero
// included).
//   shortestDecimal(11.037488f) -> {11037488, -6, false}
//   shortestDecimal(-100.0f)    -> {1, 2, true}
Decimal shortestDecimal(float value);

// The decimal times 10^shift, on its exponent.
//   scaled({36791627, -7, false}, -3) -> {36791627, -10, false}
inline Decimal scaled(Decimal decimal, int shift) {
  decimal.exponent += shift;
  return decimal;
}

// The most characters a text takes: 17 for a value's own decimal, a few
// more for one scaled by a few places.
inline constexpr int kShortestTextLimit = 24;
// The room writeDecimal and writeShortest need at `out`: past the text, up
// to this room, the bytes are scratch they may overwrite (the plain
// notation is cut from a row of zeros and digits in two pieces of fixed
// size, with no branch on where the '.' falls).
inline constexpr int kShortestTextRoom = 40;

// Writes the decimal in the notation above at `out` (kShortestTextRoom
// bytes, no terminating zero) and returns the count of characters.
int writeDecimal(const Decimal& decimal, char* out);

// Writes the value's shortest text (non-finite values too) and returns the
// count.
//   writeShortest(0.59917015f, out) -> 10, "0.59917015"
int writeShortest(float value, char* out);

}  // namespace pelm::numbers
