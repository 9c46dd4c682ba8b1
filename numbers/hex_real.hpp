// Hexadecimal real text after its "0x", as strtod reads it: hexadecimal
// digits with at most one '.', then an optional binary exponent ('p' or
// 'P', a sign, decimal digits), correctly rounded to binary64 (to nearest,
// ties to even): beyond the range +infinity, below it subnormals or +0.
// Reads only the leading number; an exponent without a digit is not part of
// it. Unsigned: the sign in front of the "0x" is the caller's.
//   "1.8p3" -> 12      ".8p1" -> 1      "1p-1074" -> the least subnormal
//   "1p-1075" -> 0 (a tie, to even)     "1p1024" -> +inf      "1p" -> 1
#pragma once

namespace pelm::numbers {

// The value of the text in [first, end), or false (nothing stored) when no
// hexadecimal digit begins it (".", "g", "" and "p1" hold no number).
bool hexTextToReal(const char* first, const char* end, double* value);

}  // namespace pelm::numbers
