// Which rows of the console's window a terminal shorter than the window
// shows. Pure: the frame and the terminal's height in, the window row drawn
// on the terminal's top row out.
//
// The part shown holds the cursor, so that the user never types on a row
// that is not drawn; it moves only when the cursor leaves it, and a
// terminal tall enough shows the whole window (row 0). A terminal of one
// row shows the last entry and its results while the cursor waits at the
// start of the empty row below them; that row shows once a key is typed on
// it.
//
//   window of 19 rows, terminal of 8, cursor on row 15, previous 0 -> 8
//   the same with previous 10 (rows 10 to 17 shown)                -> 10
//   terminal of 1 row, cursor at column 0 of an empty row 11, row 10
//   "15 5 10        11 3.7"                                         -> 10
#pragma once

#include "platform/model/model_console.hpp"

namespace pelm::platform {

int firstRowShown(const ModelConsole::Snapshot& frame, int terminalRows, int previous);

}  // namespace pelm::platform
