// Numbers shaped by a mask such as "#.## ": a 16-digit decimal conversion in
// 64-bit integer arithmetic, rounded half up to the field, widened behind a
// "%" by up to three digits, else put in an exponent form; infinities and
// NaNs print as 1.1234 with letters.
//   "#.## ": 0.125 -> "0.13 "   0.995 -> "1.00 "   99.5 -> "%99.50 "
//   "### ":  999999.5 -> "% 10E+5 "   +inf -> "%  1 "
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/error_code.hpp"
#include "files/file_table.hpp"

namespace pelm::console {

struct NumberField {
  int integerPositions = 0;
  bool point = false;
  int decimalPositions = 0;
};

enum class ValueKind { Zero, Finite, Infinity, Indefinite, OtherNaN };

struct DecimalValue {
  bool negative = false;
  ValueKind kind = ValueKind::Zero;
  std::uint64_t significand = 0;
  int exponent = 0;
  int digitCount = 0;
};

void resetMaskState();  // tests

ErrorCode beginMask(std::string_view mask);
ErrorCode formatSingle(files::FileNumber fileNumber, float value, int endAction);
ErrorCode endMask(files::FileNumber fileNumber);

// The pure pieces, for tests and fuzzing.
DecimalValue decimalValueOf(float value);
void toDecimal(double magnitude, std::uint64_t& significand, int& exponent);
std::uint64_t roundOffDigits(std::uint64_t m, int k);
std::string renderNumber(const NumberField& field, const DecimalValue& value);
// The whole text formatSingle writes for one value under a fresh mask.
std::string formatWithMask(std::string_view mask, float value);

}  // namespace pelm::console
