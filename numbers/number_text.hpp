// The text of a number as an entry field holds it, converted: integer text
// in base 10 or after an '&' radix prefix, and real text in strtod's
// grammar, whatever the user's locale. Each call reads `length` characters
// at `text` (no terminating zero needed) and reads only the leading number:
// what follows it is ignored, and text without a number gives 0.
#pragma once

#include <cstdint>

namespace pelm::numbers {

// Integer text: leading blanks, then either strtoul/strtoumax in base 10
// (white space, a sign, digits; "-5" -> -5, a '-' negating modulo 2^N, and
// a magnitude too large gives all ones whatever the sign), or after '&' the
// digits of radix H (16), O (8), B (2) or, with no letter, 8, modulo 2^N.
//   textToInt32("-5", 2) -> -5           textToInt32("12abc", 5) -> 12
//   textToInt32("&O17", 4) -> 15         textToInt32("&17", 3) -> 15
//   textToInt32("&B101", 5) -> 5         textToInt32("1234", 2) -> 12
//   textToInt64("&HFFFFFFFFFFFFFFFF", 18) -> -1
//   textToInt64("99999999999999999999", 20) -> -1 (all ones)
std::int32_t textToInt32(const char* text, int length);
std::int64_t textToInt64(const char* text, int length);

// strtod's grammar with '.', whatever the locale, correctly rounded to
// binary64: beyond the range +-infinity, below it subnormals or +-0. Text
// without a number gives +0 whatever sign stood in front. Decimal text
// whose digits stay within 2^53 and whose power of ten within 10^+-22
// (nearly all that people type) takes a short exact way.
//   "1.5e2" -> 150   "0x1.8p3" -> 12   "-nan" -> a NaN with its sign set
//   "1e400" -> +inf  "1e-310" -> the subnormal nearest 1e-310   "abc" -> +0
//   "1e" -> 1        "0x" -> 0         "-abc" -> +0
double textToReal(const char* text, int length);

}  // namespace pelm::numbers
