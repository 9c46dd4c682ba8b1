// The decimal conversion of a binary32 for the mask formatter, in a handful
// of exact integer steps instead of the step-by-step conversion's one step
// per power of two (toDecimal in decimal_conversion.hpp). Where it answers,
// its digits and exponent are toDecimal's, bit for bit; where that
// conversion's own roundings could tip the result, and beyond the range it
// covers (below about 1e-9, at or above 2^53), it answers false and
// toDecimal decides.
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
