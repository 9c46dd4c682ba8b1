// Values shown under a mask such as "#.## ": the process's mask in use, and
// the writes of each value's text (numbers/value_layout.hpp lays it out)
// through the console.
//   "#.## ": 0.125 -> "0.13 "   0.995 -> "1.00 "   99.5 -> "%99.50 "
//
// formatSingle writes the literal text in front of the mask's next field,
// the value shaped by that field (one writeText of its own) and the literal
// text behind it (another writeText); a used-up mask starts again from its
// first character.
//   beginMask("#.## "); formatSingle(0, 0.125f, EndAction::None);
//   formatSingle(0, 0.25f, EndAction::None); endMask(0);
//   writes "0.13", " ", "0.25", " "
#pragma once

#include <string_view>

#include "console/text_output.hpp"
#include "files/error_code.hpp"
#include "files/file_table.hpp"

namespace pelm::console {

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

}  // namespace pelm::console
