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

struct ScreenGeometry {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
  bool usable() const { return left != right && top != bottom; }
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
  // The last write filled the bottom-right cell of the view; its scroll is
  // owed to the next write.
  bool scrollPending = false;
};

ScreenState& screenState();
void resetScreenState();  // tests: back to process start

// Bits 0-7 column, 8-15 row (low 8 bits each), bit 16 visible before.
using CursorReport = std::uint32_t;
constexpr CursorReport kCursorWasVisible = 1u << 16;

platform::Handle getConsoleHandle(bool wantInput);
void loadGeometry();
void updateGeometry();
void getScreenWindow(int* left, int* top, int* cols, int* rows);
void getScreenSize(int* cols, int* rows);
void screenToBuffer(int* col, int* row);
void bufferToScreen(int* col, int* row);
int setScreenSize(int cols, int rows);
// The program itself showed the window `rows` rows further down a buffer
// taller than the display (text output ran below the screen): the screen's
// rows follow the window, so screen row 1 is again the window's top row and
// the cursor's row there is a row of the view. The screen keeps its size.
void moveScreenDown(int rows);
void resetViewRange();
void getViewRange(int* top, int* bottom);
void getCursorPosition(int* col, int* row);
int getCursorColumn();
int getCursorRow();
// visibility: negative leaves it, 0 hides, positive shows. A row outside the
// view or a column outside 1..width moves nothing.
CursorReport moveCursor(int row, int col, int visibility);

}  // namespace pelm::console
