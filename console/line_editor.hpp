// The line input: one line typed and edited at the cursor (insert, Left,
// Right, Home, End, Up, Down, Backspace, Delete, Esc, Tab, Enter), handed to
// the field reader. When standard input is not a console nothing is echoed:
// the fields are read from the standard input stream instead. On a console
// without a screen (a terminal that cannot address the cursor) the keys are
// echoed with characters and backspaces (line_echo.hpp).
//   lineInput("", false, false) -> Success; after Enter the cursor stands
//   directly behind the typed text on the same row.
#pragma once

#include <string_view>

#include "files/error_code.hpp"

namespace pelm::console {

void resetLineEditor();  // tests: the console slot's reader is filled in anew

// Makes the next entry's text ready for the field reader. On a console:
// resolves a scroll owed by earlier output, writes prompt (then "? " when
// addQuestionMark), lets the user type and edit one line until Enter (or
// Ctrl+Enter), leaves the cursor behind the line's last byte and, when
// addNewline, writes a line break; the fields are then read from that
// line. The cursor is shown while the user types and afterwards put back
// as visible or hidden as it was. Redirected input (standard input not a
// console, asked once per run): nothing is shown and the fields are read
// from the standard input stream. Success, or NoMemory when the line could
// not grow.
ErrorCode lineInput(std::string_view prompt, bool addQuestionMark, bool addNewline);

}  // namespace pelm::console
