// The console screen: handles, the screen as cells of the buffer, the view
// range, the one-time change to cols x rows, and the cursor. Coordinates
// taken and given here are 1-based screen coordinates (column 1 is the left
// edge of the buffer, row 1 the top row of the visible window).
//
// After setScreenSize(31, 19) on an ordinary console the buffer and window
// are the same 31 x 19 cells, the geometry is frozen, the view is rows 1 to
// 19 and the cursor stands at row 1, column 1.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace pelm::console {

// A screen of one column is unusable, and so is the all-zero value a failed
// read leaves; a screen of one row is a screen (a terminal of 80 x 1).
struct ScreenGeometry {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  bool usable() const { return left != right && top <= bottom; }
};

struct ScreenState {
  bool handlesReady = false;
  platform::Handle input = 0;
  platform::Handle outputPages[4] = {0, 0, 0, 0};
  int activePage = 0;
  ScreenGeometry geometry;
  bool geometryLoaded = false;
  // The last load found a console screen buffer behind the output handle;
  // false when the output is a file or a pipe, which it stays.
  bool outputIsConsole = false;
  bool geometryFrozen = false;
  std::int32_t viewTop = -1;  // 0-based screen rows; -1 not yet set
  std::int32_t viewBottom = -1;
  // The last write filled the bottom-right cell of the view, or ended in a
  // line break on a view of one row; its scroll is owed to the next write.
  bool scrollPending = false;
};

// The unit's state, which text output reads and updates too.
ScreenState& screenState();
void resetScreenState();  // tests: back to process start

// Bits 0-7 column, 8-15 row (low 8 bits each), bit 16 visible before.
using CursorReport = std::uint32_t;
constexpr CursorReport kCursorWasVisible = 1u << 16;

// What moveCursor does to the cursor's visibility.
enum class CursorVisibility : std::int8_t { Keep = -1, Hide = 0, Show = 1 };

// The standard input handle (wantInput) or the active output page's handle.
// The first call takes both and turns on processed input, so that Ctrl+C is
// a control event rather than a key. With keys from a console and standard
// output a file or a pipe, the output page is the console's own screen
// (CreateFileA), or its line terminal when it has no screen, and the
// standard output gets the session's record (entry_record.hpp).
platform::Handle getConsoleHandle(bool wantInput);

// Reads the geometry from the console again, unless setScreenSize has frozen
// it. Output that is not a console gives an unusable (all zero) geometry.
void updateGeometry();

// The screen window in buffer cells: its 0-based left column and top row
// and its size. All four are 0 when output is not a console.
//   on an 80 x 300 buffer showing rows 10 to 34: left 0, top 10, 80 x 25
void getScreenWindow(int* left, int* top, int* cols, int* rows);
// The screen's size in cells; 80 x 25 when output is not a console, so
// that text can still be laid out.
void getScreenSize(int* cols, int* rows);
// Between 1-based screen coordinates and 0-based buffer coordinates: with
// the window's top at buffer row 10, screen (1, 1) is buffer (0, 10). When
// output is not a console they change nothing. A null pointer is skipped.
void screenToBuffer(int* col, int* row);
void bufferToScreen(int* col, int* row);

// Changes the screen once to cols x rows (a size of 0 or less keeps that
// side), for every output page, within the largest window the display
// allows: the buffer and the window become the same size, the geometry is
// frozen for the rest of the run, the view becomes the whole screen and
// the cursor goes to row 1, column 1. A positive cols is also the console
// slot's line width, whether output is a console or not. Returns 0, except
// when neither size is given on a console: then nothing changes and it
// returns the current size as cols + 65536 * rows.
//   setScreenSize(31, 19) -> 0; the screen is 31 x 19
//   setScreenSize(0, 0)   -> 31 + 65536 * 19 (1245215)
int setScreenSize(int cols, int rows);
// The program itself showed the window `rows` rows further down a buffer
// taller than the display (text output ran below the screen): the screen's
// rows follow the window, so screen row 1 is again the window's top row and
// the cursor's row there is a row of the view. The screen keeps its size.
void moveScreenDown(int rows);
// The view, the rows text output scrolls within, as 1-based screen rows;
// the whole screen until set otherwise (rows 1 to 25 when output is not a
// console).
void getViewRange(int* top, int* bottom);

// The cursor in screen coordinates; getCursorPosition gives (0, 0) when the
// console cannot say.
void getCursorPosition(int* col, int* row);
int getCursorColumn();
int getCursorRow();
// Moves the cursor to row, col (screen coordinates; 0 keeps that
// coordinate) and sets its visibility; a column other than 0 becomes the
// console slot's column. A row outside the view or a column outside
// 1..width moves nothing, but the visibility is still set. Returns where
// the cursor stands after the call, and whether it was visible before it.
// A pending scroll of text output is forgotten: the cursor now stands where
// it was put.
//   visible cursor: moveCursor(7, 12, CursorVisibility::Hide)
//     -> 12 | 7 << 8 | kCursorWasVisible, and the cursor is hidden at 7, 12
//   then moveCursor(0, 40, CursorVisibility::Keep) on a 31-column screen
//     -> 12 | 7 << 8 (refused; it was hidden)
CursorReport moveCursor(int row, int col, CursorVisibility visibility);

}  // namespace pelm::console
