// The line input: one line typed and edited at the cursor (insert, Left,
// Right, Home, End, Up, Down, Backspace, Delete, Esc, Tab, Enter), handed to
// the field reader. When standard input is not a console nothing is echoed:
// the fields are read from the standard input stream instead.
//   lineInput("", false, false) -> Success; after Enter the cursor stands
//   directly behind the typed text on the same row.
#pragma once

#include <string>
#include <string_view>

#include "files/error_code.hpp"

namespace pelm::console {

void resetLineEditor();  // tests: the console slot's reader is filled in anew

ErrorCode lineInput(std::string_view prompt, bool addQuestionMark, bool addNewline);
ErrorCode readConsoleLine(std::string_view prompt, bool addQuestionMark, bool addNewline);
std::string editLine();
bool isInputRedirected();

}  // namespace pelm::console
