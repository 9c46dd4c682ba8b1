// The decimal conversion of a binary32 for the mask formatter, in a handful
// of exact integer steps instead of one step per power of two.
//
// The step-by-step conversion (toDecimal in decimal_conversion.hpp) takes a
// magnitude m x 2^p through -p steps, each either x5 or a halving that may
// round, and rounds the result once more to 16 digits. Its m ends in the
// interval (T/2, 5T], T = 0x3333333333333333, which spans exactly one power
// of ten: so the decimal exponent follows from the value alone, and the
// exact m for it is M x 5^a x 2^s, one 128-bit product. The halvings round
// only once the powers of two of M are used up; each such rounding moves
// the final m by less than 5 units, and a 16-digit rounding decided more
// than that many units away from its tie comes out the same for the exact m.
// Where it is not so far (or the value is beyond the product's range: below
// about 1e-9 or at or above 2^53), this answers false and the step loop
// decides.
//   singleToDecimal(bits of 0.125f) -> true, 1250000000000000, -16
//   singleToDecimal(bits of 1.0f)   -> true, 1000000000000000, -15
#pragma once

#include <cstdint>

namespace pelm::numbers {

// For the bits of a finite, non-zero binary32 (the sign is ignored): the 16
// significant digits and the power of ten that toDecimal gives for it, and
// true; false (nothing stored) where only toDecimal can tell.
bool singleToDecimal(std::uint32_t bits, std::uint64_t& significand, int& exponent);

}  // namespace pelm::numbers
