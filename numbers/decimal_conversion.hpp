// The decimal form of a binary32 for the mask formatter: 16 significant
// digits and a power of ten, worked out with unsigned 64-bit integers from
// the value's bits, so the digits never depend on the floating-point unit's
// precision, rounding or denormal settings. Infinities and NaNs take the
// digits 11234 (shown as 1.1234 with letters in place of the last digits).
//   decimalValueOf(0.125f)       -> Finite, 1250000000000000, -16
//   decimalValueOf(-0.0f)        -> Zero, negative, 0, 0
//   decimalValueOf(bits FFC00000) -> Indefinite, negative, 11234, -4
//
// The conversion walks the magnitude m x 2^p one power of two at a time:
// while p > 0 it doubles m, or divides it by 5 to the nearest once m would
// leave 64 bits; while p < 0 it multiplies m by 5 where that fits, else
// halves it, a tie going to the even neighbour. The result is rounded half
// up to 16 digits. So it is not always the correctly rounded 16 digits, and
// the mask formatter's texts are defined by these very steps. The steps
// that cannot round are taken at once, and singleToDecimal
// (single_decimal.hpp) gives the same digits in a few exact 128-bit steps
// wherever it can tell.
#pragma once

#include <array>
#include <cstdint>

namespace pelm::numbers {

enum class ValueKind { Zero, Finite, Infinity, Indefinite, OtherNaN };

// The magnitude is significand x 10^exponent; digitCount is 16 for every
// finite single, 5 for the infinity and NaN kinds (shown as 1.1234), 0 for
// zero. negative is the sign bit, for every kind.
struct DecimalValue {
  bool negative = false;
  ValueKind kind = ValueKind::Zero;
  std::uint64_t significand = 0;
  int exponent = 0;
  int digitCount = 0;
};

// 10^0 to 10^19: every power of ten that 64 bits hold.
constexpr int kMaxDecimalDigits = 20;  // 2^64 has 20 decimal digits
inline constexpr std::array<std::uint64_t, kMaxDecimalDigits> kPowersOfTen = [] {
  std::array<std::uint64_t, kMaxDecimalDigits> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;  // wraps harmlessly after the last entry, which is not used
  }
  return powers;
}();

// The kind, sign and digits of a single, by its bits (see above).
DecimalValue decimalValueOf(float value);

// For a finite non-zero magnitude: 16 significant digits, rounded at each
// halving and once more at the end (the steps above). Zero gives 0, 0.
//   toDecimal(1.0)   -> 1000000000000000, -15
//   toDecimal(0.125) -> 1250000000000000, -16
void toDecimal(double magnitude, std::uint64_t& significand, int& exponent);

// `value` with its `dropped` lowest decimal digits taken off, rounding half
// up; dropped <= 0 keeps the value, dropped > 19 gives 0.
//   roundOffDigits(125, 1) -> 13   roundOffDigits(124, 1) -> 12
//   roundOffDigits(995, 2) -> 10   roundOffDigits(7, 0)   -> 7
std::uint64_t roundOffDigits(std::uint64_t value, int dropped);

}  // namespace pelm::numbers
