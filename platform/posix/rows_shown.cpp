#include "platform/posix/rows_shown.hpp"

#include <algorithm>
#include <cstddef>

namespace pelm::platform {
namespace {

// Whether a row of the window (0 for its top row) shows nothing.
bool rowIsBlank(const ModelConsole::Snapshot& frame, int row) {
  const auto width = static_cast<std::size_t>(frame.window.right - frame.window.left + 1);
  const std::size_t start = static_cast<std::size_t>(row) * width;
  for (std::size_t i = start; i < start + width && i < frame.cells.size(); ++i) {
    if (frame.cells[i].ch != ' ' && frame.cells[i].ch != 0) return false;
  }
  return true;
}

}  // namespace

int firstRowShown(const ModelConsole::Snapshot& frame, int terminalRows, int previous) {
  const int windowRows = frame.window.bottom - frame.window.top + 1;
  const int rows = std::max(terminalRows, 1);
  if (windowRows <= rows) return 0;
  const int cursorRow = std::clamp(frame.cursor.y - frame.window.top, 0, windowRows - 1);
  // The line break after an entry leaves the cursor on an empty row; one
  // row showing only that would hide the results just computed.
  if (rows == 1 && cursorRow > 0 && frame.cursor.x == frame.window.left &&
      rowIsBlank(frame, cursorRow) && !rowIsBlank(frame, cursorRow - 1)) {
    return cursorRow - 1;
  }
  int first = previous;
  if (cursorRow < first) first = cursorRow;
  if (cursorRow >= first + rows) first = cursorRow - rows + 1;
  return std::clamp(first, 0, windowRows - rows);
}

}  // namespace pelm::platform
