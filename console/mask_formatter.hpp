// Numbers shaped by a mask such as "#.## ": a 16-digit decimal conversion in
// 64-bit integer arithmetic, rounded half up to the field, widened behind a
// "%" by up to three digits, else put in an exponent form; infinities and
// NaNs print as 1.1234 with letters.
//   "#.## ": 0.125 -> "0.13 "   0.995 -> "1.00 "   99.5 -> "%99.50 "
//   "### ":  999999.5 -> "% 10E+5 "   +inf -> "%  1 "
//
// A mask is literal text around number fields; a field is a run of '#' digit
// positions with at most one '.' ("##.###"). formatSingle writes the literal
// text in front of the next field, the value shaped by that field (one
// writeText of its own) and the literal text behind it (another writeText);
// a used-up mask starts again from its first character.
//   beginMask("#.## "); formatSingle(0, 0.125f, 0); formatSingle(0, 0.25f, 0);
//   endMask(0);   writes "0.13", " ", "0.25", " "
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/error_code.hpp"
#include "files/file_table.hpp"

namespace pelm::console {

// A field keeps at most this many positions, point included.
constexpr int kMaskFieldLimit = 2036;
// The number text never exceeds this many characters.
constexpr int kNumberTextCapacity = 2048;

struct NumberField {
  int integerPositions = 0;
  bool point = false;
  int decimalPositions = 0;
};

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

// The mask in use: a copy of the caller's text, the next character not yet
// used and the number of characters from there to the end (0 when used up
// or when there is no mask).
struct MaskState {
  bool hasMask = false;
  std::string mask;
  std::size_t position = 0;
  std::size_t remaining = 0;
};

void resetMaskState();  // tests

ErrorCode beginMask(std::string_view mask);
ErrorCode formatSingle(files::FileNumber fileNumber, float value, int endAction);
ErrorCode endMask(files::FileNumber fileNumber);

// The pure pieces, for tests and fuzzing.
//   decimalValueOf(0.125f) -> Finite, 1250000000000000, -16
//   decimalValueOf(bits FFC00000) -> Indefinite, negative, 11234, -4
DecimalValue decimalValueOf(float value);
// For a finite non-zero magnitude: 16 significant digits, rounded at each
// halving or division by 5 and once more at the end (so not always the
// correctly rounded 16 digits). Zero gives 0, 0.
//   toDecimal(1.0) -> 1000000000000000, -15
void toDecimal(double magnitude, std::uint64_t& significand, int& exponent);
// m with its k lowest decimal digits dropped, half up; k <= 0 keeps m, k > 19
// gives 0.   roundOffDigits(125, 1) -> 13   roundOffDigits(124, 1) -> 12
std::uint64_t roundOffDigits(std::uint64_t m, int k);
// Reads the field that starts at the state's position and moves past it.
//   "##.# " -> 2, point, 1 (position now at the " ")
NumberField parseNumberField(MaskState& state);
// The number text for one field, without the mask's literals.
//   {1, point, 2} with 0.125 -> "0.13"
std::string renderNumber(const NumberField& field, const DecimalValue& value);
// The whole text formatSingle writes for one value under a fresh mask.
//   formatWithMask("#.## ", -0.5f) -> "-.50 "
std::string formatWithMask(std::string_view mask, float value);

}  // namespace pelm::console
