// Numbers shaped by a mask such as "#.## ": the value's 16 decimal digits
// (decimal_conversion.hpp) rounded half up to the field, widened behind a
// "%" by up to three digits, else put in an exponent form; infinities and
// NaNs print as 1.1234 with letters.
//   "#.## ": 0.125 -> "0.13 "   0.995 -> "1.00 "   99.5 -> "%99.50 "
//   "### ":  999999.5 -> "% 10E+5 "   +inf -> "%  1 "
//
// A mask is literal text around number fields; a field is a run of '#' digit
// positions with at most one '.' ("##.###"), and begins at a '#' or at a '.'
// followed by a '#' (so in "x.y" the '.' is literal text). formatSingle
// writes the literal text in front of the next field, the value shaped by
// that field (one writeText of its own) and the literal text behind it
// (another writeText); a used-up mask starts again from its first character.
//   beginMask("#.## "); formatSingle(0, 0.125f, EndAction::None);
//   formatSingle(0, 0.25f, EndAction::None); endMask(0);
//   writes "0.13", " ", "0.25", " "
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/decimal_conversion.hpp"
#include "console/text_output.hpp"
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

// The first value of a mask: where its field begins and ends, where the
// literal text behind it ends, and the field. Worked out the first time the
// mask shapes a value from its first character, as the same mask shapes
// value after value.
struct FirstField {
  bool known = false;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t literalsEnd = 0;
  NumberField field;
};

// The mask in use: a copy of the caller's text, the next character not yet
// used and the number of characters from there to the end (0 when used up
// or when there is no mask).
struct MaskState {
  bool hasMask = false;
  std::string mask;
  std::size_t position = 0;
  std::size_t remaining = 0;
  FirstField first;  // of `mask`
};

void resetMaskState();  // tests

// Takes a copy of `mask` as the mask in use, from its first character.
// Always Success.
ErrorCode beginMask(std::string_view mask);
// Writes one value under the mask in use (see above) to the file, then the
// line end that `endAction` asks for. Without a mask the value takes a
// field of no positions: 1.0f -> "%1". Always Success.
ErrorCode formatSingle(files::FileNumber fileNumber, float value, EndAction endAction);
// Writes the literal text up to the mask's next field (or its end) and
// leaves no mask in use; without a mask it writes nothing. Always Success.
//   beginMask("(#) and (#)"); formatSingle(0, 1.0f, EndAction::None);
//   endMask(0);   writes "(", "1", ") and (" (formatSingle), nothing more
//   beginMask("no field"); endMask(0);   writes "no field"
ErrorCode endMask(files::FileNumber fileNumber);

// The pure pieces, for tests and fuzzing.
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
