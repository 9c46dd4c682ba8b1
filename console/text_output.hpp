// Text on the console screen. writeConsoleText turns bytes into cells itself:
// BEL beeps, BS/CR/LF move, TAB expands to the next multiple of 8, every
// other byte is a cell; text wraps at the right edge and scrolls the view;
// filling the bottom-right cell defers its scroll to the next write
// (scrollPending). When output is not a console the bytes go out unchanged.
//
// On top of it the console is FileNumber 0: writeText, writeNewline,
// moveToColumn, setColour, beep.
//   writeText(0, "Corrected: ", 0); setColour(10, 0, 2); writeText(0, "perm cond", 1);
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_table.hpp"

namespace pelm::console {

constexpr int kResolvePending = 8;

enum class EndAction : std::int32_t { None = 0, LineBreak = 1 };

struct TextState {
  int foreground = 7;
  int background = 0;
};
TextState& textState();
void resetTextState();  // tests: back to process start (the console slot too)

void writeConsoleText(const std::uint8_t* text, int length, int flags);
void writeConsoleText(std::string_view text, int flags = 0);
void writeText(files::FileNumber fileNumber, std::string_view text, EndAction endAction);
void writeNewline(files::FileNumber fileNumber, EndAction endAction);
void moveToColumn(files::FileNumber fileNumber, int column);
// keep bit 0 keeps the foreground, bit 1 the background. Returns the previous
// foreground + 65536 x background.
int setColour(int foreground, int background, int keep);
void beep();

// Fills in the console's slot (FileNumber 0) on first use: byte stream mode
// 4, kind 4, ReadWrite, column from the cursor, width from the screen, and
// consoleFileOps() as its operations.
files::FileSlot& ensureConsoleSlot();
// The console slot's operations: writeBytes puts the bytes on the screen
// with writeConsoleText; readBytes is left for the line input to fill in.
files::FileOps& consoleFileOps();

}  // namespace pelm::console
