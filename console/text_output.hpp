// Text on the console screen. writeConsoleText turns bytes into cells itself:
// BEL beeps, BS/CR/LF move, TAB expands to the next multiple of 8, every
// other byte is a cell; text wraps at the right edge and scrolls the view;
// filling the bottom-right cell defers its scroll to the next write
// (scrollPending), as does writeNewline's line break on a screen of one row.
// When output is not a console the bytes go out unchanged.
//
// On top of it the console is FileNumber 0: writeText, writeNewline,
// moveToColumn, setColour, beep.
//   writeText(0, "Corrected: ", EndAction::None);
//   setColour(10, 0, kKeepBackground);
//   writeText(0, "perm cond", EndAction::LineBreak);
//   -> the row reads "Corrected: perm cond", "perm cond" in colour 10, and
//      the cursor stands at column 1 of the next row
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_table.hpp"

namespace pelm::console {

// Whether a write ends its line.
enum class EndAction : std::int32_t { None = 0, LineBreak = 1 };

void resetTextState();  // tests: back to process start (the console slot too)

// writeConsoleText's flag: a scroll owed by an earlier write (the bottom-right
// cell filled) happens now, even with no bytes to write.
constexpr int kResolvePending = 8;

// Puts length bytes on the screen at the cursor, as above, and leaves the
// cursor behind them. With no bytes and no kResolvePending it does nothing.
// Output that is not a console gets the bytes unchanged; a write it refuses
// ends the run (output_failure.hpp).
//   at row 19, column 1 of a 31 x 19 screen: writeConsoleText("a\tb")
//   -> "a", seven blanks, "b" in columns 1 to 9; the cursor at column 10
void writeConsoleText(const std::uint8_t* text, int length, int flags);
void writeConsoleText(std::string_view text, int flags = 0);

// The bytes to file fileNumber (0, the console: through writeConsoleText),
// the slot's column following them; then, for EndAction::LineBreak, "\r\n".
// The console's text and line ends are also the session's record
// (entry_record.hpp), when there is one.
void writeText(files::FileNumber fileNumber, std::string_view text, EndAction endAction);
// "\r\n" to file fileNumber for EndAction::LineBreak; nothing for None. On
// a console screen of one row the row it ends stays in view: the scroll to
// the next row is owed to the next write (as after filling the bottom-right
// cell), so an entry and its results stay readable until the next key.
void writeNewline(files::FileNumber fileNumber, EndAction endAction);
// The console's cursor to column (1-based) of its row, or of the next row
// when it stands beyond it already; the cells passed keep what they show.
// A column beyond the screen's width counts modulo the width; 0 or less is
// column 1 of the next row. Output that is not a console only sets the
// slot's column (1 for 0 or less). Numbered files are left alone. A record
// of the session gets spaces to the column (entry_record.hpp); on a terminal
// that cannot address the cursor they are written to it.
//   cursor at column 12: moveToColumn(0, 16) -> column 16, same row
//   cursor at column 20: moveToColumn(0, 16) -> column 16 of the next row
void moveToColumn(files::FileNumber fileNumber, int column);

// setColour's keep bits: the colour on that side stays as it is.
constexpr int kKeepForeground = 1;
constexpr int kKeepBackground = 2;
// The colours of text written from now on (0..15 each; higher bits are
// dropped), except the sides the keep bits name. Returns the previous
// foreground + 65536 x background. Starts as 7 on 0.
//   setColour(10, 0, kKeepBackground) -> 7 (7 on 0 before); now 10 on 0
int setColour(int foreground, int background, int keep);
// A 1000 Hz tone for 250 ms.
void beep();

// Fills in the console's slot (FileNumber 0) on first use: mode 4 (what it
// means: FileSlot::mode), kind 4, ReadWrite, column from the cursor, width
// from the screen, and consoleFileOps() as its operations.
files::FileSlot& ensureConsoleSlot();
// The console slot's operations: writeBytes puts the bytes on the screen
// with writeConsoleText; readBytes is left for the line input to fill in.
files::FileOps& consoleFileOps();

}  // namespace pelm::console
