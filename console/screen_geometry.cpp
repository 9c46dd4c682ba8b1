// Platform calls used here: GetStdHandle, CreateFileA (the console's screen
// when standard output is not it), GetConsoleMode, SetConsoleMode,
// GetConsoleScreenBufferInfo, GetLargestConsoleWindowSize,
// SetConsoleScreenBufferSize, SetConsoleWindowInfo, GetConsoleCursorInfo,
// SetConsoleCursorInfo, SetConsoleCursorPosition. Their results are ignored
// wherever the console may refuse: the work goes on with what it then shows.
#include "console/screen_geometry.hpp"

#include <algorithm>

#include "console/entry_record.hpp"
#include "console/text_output.hpp"

namespace pelm::console {
namespace {

ScreenState state;

std::int16_t to16(int value) { return static_cast<std::int16_t>(value); }

// The screen as the console now shows it: the buffer's full width, the
// window's rows.
void loadGeometry() {
  platform::ScreenBufferInfo info;
  state.outputIsConsole =
      platform::current().GetConsoleScreenBufferInfo(getConsoleHandle(false), &info) != 0;
  if (state.outputIsConsole) {
    state.geometry = {0, info.window.top, to16(info.size.x - 1), info.window.bottom};
  } else {
    state.geometry = ScreenGeometry{};
  }
  state.geometryLoaded = true;
}

// The geometry, read from the console the first time anyone needs it.
const ScreenGeometry& geometry() {
  if (!state.geometryLoaded) loadGeometry();
  return state.geometry;
}

// Every output page that exists takes part in a size change.
template <typename Call>
void forEachPage(Call call) {
  for (platform::Handle page : state.outputPages) {
    if (page != 0) call(page);
  }
}

// Keys from the console, standard output a file or a pipe: the calculator
// is shown on the console's own screen, and the stream gets the session's
// record. A console without a screen (a terminal that cannot address the
// cursor) shows the lines as they are typed, on itself when it opens (the
// stream then gets the record), else on the stream.
void useConsoleScreen(platform::Handle stream) {
  auto& p = platform::current();
  const platform::Handle console = p.CreateFileA(platform::kConsoleOutputName);
  if (console == 0) {
    startRecord(RecordMode::Inline);
    return;
  }
  state.outputPages[0] = console;
  std::uint32_t mode = 0;
  const bool screen = p.GetConsoleMode(console, &mode) != platform::kFalse;
  startRecord(screen ? RecordMode::Stream : RecordMode::InlineAndStream, stream);
}

// The handles, taken once, at the first getConsoleHandle. Apart from it
// because nearly every console call asks for a handle, and the rest of the
// time it is a lookup.
void openHandles() {
  state.handlesReady = true;
  auto& p = platform::current();
  state.input = p.GetStdHandle(platform::StdHandle::Input);
  const platform::Handle output = p.GetStdHandle(platform::StdHandle::Output);
  state.outputPages[0] = output;
  state.activePage = 0;
  std::uint32_t mode = 0;
  if (state.input == 0 || !p.GetConsoleMode(state.input, &mode)) return;
  // Processed input turns Ctrl+C into a control event instead of a key.
  p.SetConsoleMode(state.input, mode | platform::kEnableProcessedInput);
  if (!p.GetConsoleMode(output, &mode)) useConsoleScreen(output);
}

// The view becomes the whole screen and the cursor goes to its top-left
// cell.
void resetViewRange() {
  int rows = 0;
  getScreenSize(nullptr, &rows);
  if (rows == 0) rows = 25;
  state.viewTop = 0;
  state.viewBottom = rows - 1;
  updateGeometry();
  moveCursor(1, 1, CursorVisibility::Keep);
}

}  // namespace

ScreenState& screenState() { return state; }

void resetScreenState() {
  state = ScreenState{};
  resetEntryRecord();
}

platform::Handle getConsoleHandle(bool wantInput) {
  if (!state.handlesReady) openHandles();
  return wantInput ? state.input : state.outputPages[state.activePage];
}

void updateGeometry() {
  if (!state.geometryFrozen) loadGeometry();
}

void getScreenWindow(int* left, int* top, int* cols, int* rows) {
  const ScreenGeometry& g = geometry();
  const bool usable = g.usable();
  if (left != nullptr) *left = usable ? g.left : 0;
  if (top != nullptr) *top = usable ? g.top : 0;
  if (cols != nullptr) *cols = usable ? g.right - g.left + 1 : 0;
  if (rows != nullptr) *rows = usable ? g.bottom - g.top + 1 : 0;
}

void getScreenSize(int* cols, int* rows) {
  int c = 80;
  int r = 25;
  if (geometry().usable()) getScreenWindow(nullptr, nullptr, &c, &r);
  if (cols != nullptr) *cols = c;
  if (rows != nullptr) *rows = r;
}

void screenToBuffer(int* col, int* row) {
  const ScreenGeometry& g = geometry();
  if (!g.usable()) return;
  if (col != nullptr) *col += g.left - 1;
  if (row != nullptr) *row += g.top - 1;
}

void bufferToScreen(int* col, int* row) {
  const ScreenGeometry& g = geometry();
  if (!g.usable()) return;
  if (col != nullptr) *col -= g.left - 1;
  if (row != nullptr) *row -= g.top - 1;
}

int setScreenSize(int cols, int rows) {
  files::FileSlot& slot = ensureConsoleSlot();
  if (cols > 0) slot.width = static_cast<std::uint32_t>(cols);
  if (geometry().usable()) {
    auto& p = platform::current();
    const platform::Coord largest = p.GetLargestConsoleWindowSize(getConsoleHandle(false));
    int curCols = 0;
    int curRows = 0;
    getScreenSize(&curCols, &curRows);
    if (cols <= 0 && rows <= 0) return curCols + 65536 * curRows;
    const int newCols = cols > 0 ? cols : curCols;
    const int newRows = rows > 0 ? rows : curRows;
    const platform::SmallRect target{0, 0, std::min(to16(newCols - 1), to16(largest.x - 1)),
                                     std::min(to16(newRows - 1), to16(largest.y - 1))};
    // The console refuses a buffer smaller than its window, so a window that
    // is too big in either direction is cut down first.
    if (target.bottom < curRows - 1) {
      const platform::SmallRect first{0, 0, std::min(target.right, to16(curCols - 1)),
                                      target.bottom};
      forEachPage(
          [&](platform::Handle page) { p.SetConsoleWindowInfo(page, platform::kTrue, first); });
    } else if (target.right < curCols - 1) {
      const platform::SmallRect first{0, 0, target.right,
                                      std::min(target.bottom, to16(curRows - 1))};
      forEachPage(
          [&](platform::Handle page) { p.SetConsoleWindowInfo(page, platform::kTrue, first); });
    }
    forEachPage([&](platform::Handle page) {
      p.SetConsoleScreenBufferSize(page, {to16(newCols), to16(newRows)});
      p.SetConsoleWindowInfo(page, platform::kTrue, target);
    });
    // Whatever the console now shows is the screen for the rest of the run.
    state.geometryFrozen = false;
    loadGeometry();
    state.geometryFrozen = true;
  }
  resetViewRange();
  return 0;
}

void moveScreenDown(int rows) {
  state.geometry.top = to16(state.geometry.top + rows);
  state.geometry.bottom = to16(state.geometry.bottom + rows);
}

void getViewRange(int* top, int* bottom) {
  if (state.viewTop == -1) state.viewTop = 0;
  if (state.viewBottom == -1) {
    int rows = 0;
    getScreenSize(nullptr, &rows);
    state.viewBottom = rows == 0 ? 24 : rows - 1;
  }
  if (top != nullptr) *top = state.viewTop + 1;
  if (bottom != nullptr) *bottom = state.viewBottom + 1;
}

void getCursorPosition(int* col, int* row) {
  platform::ScreenBufferInfo info;
  int c = 0;
  int r = 0;
  if (platform::current().GetConsoleScreenBufferInfo(getConsoleHandle(false), &info)) {
    c = info.cursorPosition.x;
    r = info.cursorPosition.y;
    bufferToScreen(&c, &r);
  }
  if (col != nullptr) *col = c;
  if (row != nullptr) *row = r;
}

int getCursorColumn() {
  platform::ScreenBufferInfo info;
  int c = 0;
  if (platform::current().GetConsoleScreenBufferInfo(getConsoleHandle(false), &info)) {
    c = info.cursorPosition.x;
  }
  bufferToScreen(&c, nullptr);
  return c;
}

int getCursorRow() {
  platform::ScreenBufferInfo info;
  int r = 0;
  if (platform::current().GetConsoleScreenBufferInfo(getConsoleHandle(false), &info)) {
    r = info.cursorPosition.y;
  }
  bufferToScreen(nullptr, &r);
  return r;
}

CursorReport moveCursor(int row, int col, CursorVisibility visibility) {
  auto& p = platform::current();
  int viewTop = 0;
  int viewBottom = 0;
  int width = 0;
  getViewRange(&viewTop, &viewBottom);
  getScreenSize(&width, nullptr);
  if ((row != 0 && (row < viewTop || row > viewBottom)) || (col != 0 && (col < 1 || col > width))) {
    row = 0;
    col = 0;
  } else {
    files::FileSlot& slot = ensureConsoleSlot();
    if (col != 0) slot.column = static_cast<std::uint32_t>(col - 1);
  }
  if (col == 0) col = getCursorColumn();
  if (row == 0) row = getCursorRow();

  const platform::Handle output = getConsoleHandle(false);
  platform::CursorInfo info{0, platform::kFalse};
  p.GetConsoleCursorInfo(output, &info);
  CursorReport report =
      (static_cast<CursorReport>(col) & 0xFFu) | (static_cast<CursorReport>(row) & 0xFFu) << 8;
  if (info.visible) report |= kCursorWasVisible;

  screenToBuffer(&col, &row);
  if (visibility != CursorVisibility::Keep) {
    platform::CursorInfo now{0, platform::kFalse};
    p.GetConsoleCursorInfo(output, &now);
    now.visible = visibility == CursorVisibility::Show ? platform::kTrue : platform::kFalse;
    p.SetConsoleCursorInfo(output, now);
  }
  state.scrollPending = false;
  p.SetConsoleCursorPosition(output, {to16(col), to16(row)});
  return report;
}

}  // namespace pelm::console
