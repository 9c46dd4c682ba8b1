// The model console's screen buffer: handles and modes, the buffer and its
// window, the cursor, cell writes, scrolls and fills, and reading it back.
// Input, control events and streams are in model_input.cpp; the console
// window, sound and time in model_window.cpp; the bookkeeping of calls
// (counting, numbering, refusing) in model_calls.cpp.
#include "platform/model/model_console.hpp"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "platform/model/model_state.hpp"

namespace pelm::platform {
namespace {

using model::kErrorHandle;
using model::kInputHandle;
using model::kOutputHandle;

constexpr std::uint32_t kSystemMenuItems[] = {0xF120, 0xF010, kScSize, 0xF020, kScMaximize, 0xF060};

// Edges are inclusive: columns 0 to 79 are 80 wide.
int width(const SmallRect& r) { return r.right - r.left + 1; }
int height(const SmallRect& r) { return r.bottom - r.top + 1; }
std::int16_t to16(int value) { return static_cast<std::int16_t>(value); }

// Rectangles that do not meet give crossed edges: columns 0 to 3 and 5 to 9 give left 5, right 3.
// Test the result with isEmpty() before using its width or height.
SmallRect intersect(const SmallRect& a, const SmallRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
bool isEmpty(const SmallRect& r) { return r.left > r.right || r.top > r.bottom; }
bool contains(const SmallRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

ModelConsole::ModelConsole(ModelConfig config) : state_(std::make_unique<State>()) {
  State& s = *state_;
  assert(config.bufferSize.x > 0 && config.bufferSize.y > 0);
  s.bufferSize = config.bufferSize;
  // Cells lie row by row, so column x of row y is at y * width + x.
  s.cells.assign(
      static_cast<std::size_t>(config.bufferSize.x) * static_cast<std::size_t>(config.bufferSize.y),
      CharInfo{' ', config.attributes});
  s.window = config.window;
  s.largestWindow = config.largestWindow;
  s.cursor = config.cursor;
  s.attributes = config.attributes;
  s.inputMode = config.inputMode;
  s.windowRect = config.windowRect;
  s.windowStyle = config.windowStyle;
  s.menuItems.assign(std::begin(kSystemMenuItems), std::end(kSystemMenuItems));
  // Moved last, because the assignments above still read from config.
  s.config = std::move(config);
}

ModelConsole::~ModelConsole() = default;

// ---- State helpers ---------------------------------------------------------

void ModelConsole::State::bringCursorIntoWindow() {
  // The shift is the smallest that puts the cursor on the nearest edge, and opposite edges move
  // together, so the window keeps its size. With rows 0 to 24 shown and the cursor on row 30, dy
  // is 6 and rows 6 to 30 show.
  int dx = 0;
  int dy = 0;
  if (cursor.x < window.left) dx = cursor.x - window.left;
  if (cursor.x > window.right) dx = cursor.x - window.right;
  if (cursor.y < window.top) dy = cursor.y - window.top;
  if (cursor.y > window.bottom) dy = cursor.y - window.bottom;
  window = {to16(window.left + dx), to16(window.top + dy), to16(window.right + dx),
            to16(window.bottom + dy)};
}

// The row length changes with the width, so the cells kept are copied one by one to new places
// from the top-left corner; new room is blank in the current attribute.
void ModelConsole::State::resizeBuffer(Coord size) {
  std::vector<CharInfo> fresh(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y),
                              CharInfo{' ', attributes});
  const int keepX = std::min(size.x, bufferSize.x);
  const int keepY = std::min(size.y, bufferSize.y);
  for (int y = 0; y < keepY; ++y) {
    for (int x = 0; x < keepX; ++x) {
      fresh[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
            static_cast<std::size_t>(x)] = at(x, y);
    }
  }
  // The loop above reads the old grid through at(), so cells and size are replaced only after it.
  cells = std::move(fresh);
  bufferSize = size;
  // The window keeps its size and slides back inside the smaller buffer.
  const int overX = std::max(0, window.right - (size.x - 1));
  // Window rows 10 to 34 in a buffer cut to 30 rows give overY = 34 - 29 = 5, so rows 5 to 29
  // show. SetConsoleScreenBufferSize() has refused sizes smaller than the window, which keeps left
  // and top from going below 0.
  const int overY = std::max(0, window.bottom - (size.y - 1));
  window = {to16(window.left - overX), to16(window.top - overY), to16(window.right - overX),
            to16(window.bottom - overY)};
  cursor = {to16(std::min<int>(cursor.x, size.x - 1)), to16(std::min<int>(cursor.y, size.y - 1))};
}

// Rows follow each other in memory, so moving the cells forward by one width drops the top row.
// The cursor and window stay put; writeProcessed() corrects its own row.
void ModelConsole::State::scrollBufferUp() {
  const auto w = static_cast<std::size_t>(bufferSize.x);
  std::move(cells.begin() + static_cast<std::ptrdiff_t>(w), cells.end(), cells.begin());
  std::fill(cells.end() - static_cast<std::ptrdiff_t>(w), cells.end(), CharInfo{' ', attributes});
}

// WriteFile on the console screen: the console's processed output, which
// interprets BEL, BS, TAB, CR and LF and scrolls the whole buffer at its end.
void ModelConsole::State::writeProcessed(const std::uint8_t* bytes, std::uint32_t count) {
  int x = cursor.x;
  int y = cursor.y;
  // LF also returns to column 0. In a 25-row buffer, y reaching 25 scrolls the buffer and stays at
  // 24, so at(x, y) is valid for the next character.
  auto newLine = [&] {
    x = 0;
    if (++y == bufferSize.y) {
      scrollBufferUp();
      y = bufferSize.y - 1;
    }
  };
  // The wrap comes at once after the last column, not with the next character: a full row of text
  // followed by LF therefore leaves an empty row below it.
  auto put = [&](std::uint8_t ch) {
    at(x, y) = CharInfo{ch, attributes};
    if (++x == bufferSize.x) newLine();
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t ch = bytes[i];
    if (ch == 7) {
      // The bell is recorded with the model's own time and moves nothing on the screen.
      beeps.push_back({800, 200, virtualMillis});
    } else if (ch == 8) {
      // Backspace only moves: it erases nothing and stops at column 0 instead of climbing to the
      // row above.
      x = std::max(0, x - 1);
    } else if (ch == 9) {
      // A tab writes at least one blank, over whatever was there: from column 3 five blanks lead
      // to column 8, and from column 8 eight lead to 16. A wrap ends it too, since x is then 0.
      do put(' ');
      while (x % 8 != 0);
    } else if (ch == 10) {
      newLine();
    } else if (ch == 13) {
      x = 0;
    } else {
      put(ch);
    }
  }
  // The cursor must be stored first, because the window is moved to follow the stored one.
  cursor = {to16(x), to16(y)};
  bringCursorIntoWindow();
  changed();
}

// ---- Handles and modes -----------------------------------------------------

Handle ModelConsole::GetStdHandle(StdHandle which) {
  // The lock that enter() returns is held until the method ends, so the refusing flag read next is
  // the verdict on this very call and no other thread's. The other console calls here begin the
  // same way.
  auto held = enter("GetStdHandle");
  if (state_->refusing) return 0;
  switch (which) {
    case StdHandle::Input:
      return kInputHandle;
    case StdHandle::Output:
      return kOutputHandle;
    case StdHandle::Error:
      return kErrorHandle;
  }
  return 0;
}

Handle ModelConsole::CreateFileA(const char* name) {
  auto held = enter("CreateFileA");
  State& s = *state_;
  if (s.refusing) return 0;
  // The null test must come first, since a string_view cannot be built from a null pointer.
  const bool console = name != nullptr && std::string_view(name) == kConsoleOutputName;
  // The screen takes precedence; the line terminal is tried only when the screen does not open.
  if (console && s.screenOpens()) return model::kScreenHandle;
  if (console && s.isLineTerminal(model::kLineTerminalHandle)) return model::kLineTerminalHandle;
  // A refused call has returned above with the error that enter() set; this one is for a name that
  // opens nothing.
  s.lastError = 2;  // ERROR_FILE_NOT_FOUND
  return 0;
}

Bool ModelConsole::GetConsoleMode(Handle handle, std::uint32_t* mode) {
  auto held = enter("GetConsoleMode");
  if (state_->refusing) return kFalse;
  if (mode == nullptr) return kFalse;
  if (state_->isInput(handle)) {
    *mode = state_->inputMode;
  } else if (state_->isScreen(handle)) {
    *mode = state_->outputMode;
  } else {
    return kFalse;
  }
  return kTrue;
}

Bool ModelConsole::SetConsoleMode(Handle handle, std::uint32_t mode) {
  auto held = enter("SetConsoleMode");
  if (state_->refusing) return kFalse;
  // The mode bits are stored as given, without a check, and GetConsoleMode() gives them back.
  // Input and screen have a mode each, and the handle chooses between them.
  if (state_->isInput(handle)) {
    state_->inputMode = mode;
  } else if (state_->isScreen(handle)) {
    state_->outputMode = mode;
  } else {
    return kFalse;
  }
  return kTrue;
}

// ---- Screen buffer and window ----------------------------------------------

Bool ModelConsole::GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) {
  auto held = enter("GetConsoleScreenBufferInfo");
  if (state_->refusing) return kFalse;
  const State& s = *state_;
  if (!s.isScreen(output) || info == nullptr) return kFalse;
  info->size = s.bufferSize;
  info->cursorPosition = s.cursor;
  info->attributes = s.attributes;
  info->window = s.window;
  // Each axis has its own limit: a buffer of 80 by 300 with a largest window of 120 by 50 gives 80
  // by 50.
  info->maximumWindowSize = {std::min(s.bufferSize.x, s.largestWindow.x),
                             std::min(s.bufferSize.y, s.largestWindow.y)};
  return kTrue;
}

Coord ModelConsole::GetLargestConsoleWindowSize(Handle output) {
  auto held = enter("GetLargestConsoleWindowSize");
  if (state_->refusing) return Coord{0, 0};
  if (!state_->isScreen(output)) return Coord{0, 0};
  return state_->largestWindow;
}

Bool ModelConsole::SetConsoleScreenBufferSize(Handle output, Coord size) {
  auto held = enter("SetConsoleScreenBufferSize");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (!s.isScreen(output)) return kFalse;
  // The buffer may never be smaller than the window it shows.
  if (size.x < width(s.window) || size.y < height(s.window)) return kFalse;
  s.resizeBuffer(size);
  s.changed();
  return kTrue;
}

Bool ModelConsole::SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) {
  auto held = enter("SetConsoleWindowInfo");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (!s.isScreen(output)) return kFalse;
  SmallRect r = window;
  // A relative call adds one offset to each edge: {0, 1, 0, 1} moves the window down a row, {0, 0,
  // 0, -5} makes it five rows shorter.
  if (!absolute) {
    r = {to16(s.window.left + window.left), to16(s.window.top + window.top),
         to16(s.window.right + window.right), to16(s.window.bottom + window.bottom)};
  }
  if (isEmpty(r) || r.left < 0 || r.top < 0 || r.right >= s.bufferSize.x ||
      r.bottom >= s.bufferSize.y) {
    return kFalse;
  }
  if (width(r) > s.largestWindow.x || height(r) > s.largestWindow.y) return kFalse;
  // Stored only after the tests, so a refused rectangle leaves the old window. The cursor is not
  // moved and may now be outside the window.
  s.window = r;
  s.changed();
  return kTrue;
}

// ---- Cursor and attribute --------------------------------------------------

Bool ModelConsole::GetConsoleCursorInfo(Handle output, CursorInfo* info) {
  auto held = enter("GetConsoleCursorInfo");
  if (state_->refusing) return kFalse;
  if (!state_->isScreen(output) || info == nullptr) return kFalse;
  *info = state_->cursorInfo;
  return kTrue;
}

Bool ModelConsole::SetConsoleCursorInfo(Handle output, const CursorInfo& info) {
  auto held = enter("SetConsoleCursorInfo");
  if (state_->refusing) return kFalse;
  // The size is a percentage of the cell's height; a value outside 1 to 100 is refused, not
  // clamped.
  if (!state_->isScreen(output) || info.size < 1 || info.size > 100) return kFalse;
  state_->cursorInfo = {info.size, info.visible ? kTrue : kFalse};
  state_->changed();
  return kTrue;
}

Bool ModelConsole::SetConsoleCursorPosition(Handle output, Coord position) {
  auto held = enter("SetConsoleCursorPosition");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  // The position counts from the buffer's corner, not the window's; a place outside the window is
  // allowed and brings the window along.
  if (!s.isScreen(output) || !s.inBuffer(position.x, position.y)) return kFalse;
  s.cursor = position;
  s.bringCursorIntoWindow();
  s.changed();
  return kTrue;
}

Bool ModelConsole::SetConsoleTextAttribute(Handle output, std::uint16_t attributes) {
  auto held = enter("SetConsoleTextAttribute");
  if (state_->refusing) return kFalse;
  if (!state_->isScreen(output)) return kFalse;
  // Cells already written keep their colours, so changed() is not called. The new attribute serves
  // later processed output and the blanks of scrolling and resizing.
  state_->attributes = attributes;
  return kTrue;
}

// ---- Cells -----------------------------------------------------------------

Bool ModelConsole::WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size,
                                       Coord origin, SmallRect* region) {
  auto held = enter("WriteConsoleOutputA");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (!s.isScreen(output) || cells == nullptr || region == nullptr) return kFalse;
  // This also refuses an empty block: no origin of 0 or more is below a size of 0.
  if (origin.x < 0 || origin.y < 0 || origin.x >= size.x || origin.y >= size.y) return kFalse;
  // Copied because *region is overwritten with the result, while the loop still needs the corner
  // asked for.
  const SmallRect asked = *region;
  // The block can give no more than it holds right and below `origin`.
  const SmallRect fromBlock{asked.left, asked.top,
                            to16(std::min<int>(asked.right, asked.left + size.x - origin.x - 1)),
                            to16(std::min<int>(asked.bottom, asked.top + size.y - origin.y - 1))};
  const SmallRect done =
      intersect(fromBlock, {0, 0, to16(s.bufferSize.x - 1), to16(s.bufferSize.y - 1)});
  // Nothing to draw still counts as success; the region reported is empty, its right edge one less
  // than its left.
  if (isEmpty(done)) {
    *region = {asked.left, asked.top, to16(asked.left - 1), to16(asked.top - 1)};
    return kTrue;
  }
  for (int y = done.top; y <= done.bottom; ++y) {
    for (int x = done.left; x <= done.right; ++x) {
      // Measured from the corner asked for, not the clipped one: a region that starts at column -2
      // shows the block's column origin.x + 2 in column 0.
      const int sx = origin.x + x - asked.left;
      const int sy = origin.y + y - asked.top;
      s.at(x, y) = cells[sy * size.x + sx];
    }
  }
  *region = done;
  s.changed();
  return kTrue;
}

Bool ModelConsole::ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll,
                                              const SmallRect* clip, Coord destination,
                                              const CharInfo& fill) {
  auto held = enter("ScrollConsoleScreenBufferA");
  if (state_->refusing) return kFalse;
  State& s = *state_;
  if (!s.isScreen(output)) return kFalse;
  const SmallRect buffer{0, 0, to16(s.bufferSize.x - 1), to16(s.bufferSize.y - 1)};
  const SmallRect source = intersect(scroll, buffer);
  if (isEmpty(source)) return kFalse;
  // The clip limits what is written, both the fill and the moved cells, but not what is read. If
  // it misses the buffer, nothing changes and the call still succeeds.
  const SmallRect limit = clip != nullptr ? intersect(*clip, buffer) : buffer;
  // Where the clipped source lands: the destination names the place of the
  // scroll rectangle's own top-left corner.
  const int dx = destination.x - scroll.left;
  // Taken from the unclipped rectangle: with scroll.top -2 and destination row 0, dy is 2, so the
  // source's first row, 0, lands in row 2.
  const int dy = destination.y - scroll.top;
  const SmallRect target{to16(source.left + dx), to16(source.top + dy), to16(source.right + dx),
                         to16(source.bottom + dy)};
  // Source and target may overlap, so the cells are copied out before any is overwritten.
  std::vector<CharInfo> moved;
  moved.reserve(static_cast<std::size_t>(width(source) * height(source)));
  for (int y = source.top; y <= source.bottom; ++y) {
    for (int x = source.left; x <= source.right; ++x) moved.push_back(s.at(x, y));
  }
  // Only cells that the move vacates get the fill: rows 1 to 24 moved up by one leave just row 24
  // to fill.
  for (int y = source.top; y <= source.bottom; ++y) {
    for (int x = source.left; x <= source.right; ++x) {
      if (contains(limit, x, y) && !contains(target, x, y)) s.at(x, y) = fill;
    }
  }
  std::size_t i = 0;
  for (int y = target.top; y <= target.bottom; ++y) {
    // The index advances for clipped cells too, or the ones after them would land in the wrong
    // place.
    for (int x = target.left; x <= target.right; ++x, ++i) {
      if (contains(limit, x, y)) s.at(x, y) = moved[i];
    }
  }
  s.changed();
  return kTrue;
}

namespace {
// Sets `length` consecutive cells from `start`, running on into the next
// rows and stopping at the buffer's end, through `set`.
template <typename ConsoleState, typename SetCell>
Bool fillCells(ConsoleState& s, Handle output, std::uint32_t length, Coord start,
               std::uint32_t* written, SetCell set) {
  // Zeroed before the checks, so that a bad handle or start reports no cells written.
  if (written != nullptr) *written = 0;
  if (!s.isScreen(output) || !s.inBuffer(start.x, start.y)) return kFalse;
  const std::size_t first =
      static_cast<std::size_t>(start.y) * static_cast<std::size_t>(s.bufferSize.x) +
      static_cast<std::size_t>(start.x);
  // The start is inside the buffer, so the subtraction cannot wrap. In 80 by 25 cells, a start at
  // column 70 of row 24 is cell 1990; a length of 100 is cut to 10, and the call succeeds.
  const std::size_t n = std::min<std::size_t>(length, s.cells.size() - first);
  for (std::size_t i = 0; i < n; ++i) set(s.cells[first + i]);
  if (written != nullptr) *written = static_cast<std::uint32_t>(n);
  s.changed();
  return kTrue;
}
}  // namespace

Bool ModelConsole::FillConsoleOutputAttribute(Handle output, std::uint16_t attributes,
                                              std::uint32_t length, Coord start,
                                              std::uint32_t* written) {
  auto held = enter("FillConsoleOutputAttribute");
  if (state_->refusing) return kFalse;
  // The characters stay; only the colours change.
  return fillCells(*state_, output, length, start, written,
                   [attributes](CharInfo& cell) { cell.attributes = attributes; });
}

Bool ModelConsole::FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length,
                                               Coord start, std::uint32_t* written) {
  auto held = enter("FillConsoleOutputCharacterA");
  if (state_->refusing) return kFalse;
  return fillCells(*state_, output, length, start, written,
                   [ch](CharInfo& cell) { cell.ch = static_cast<std::uint8_t>(ch); });
}

// ---- Reading the console back ----------------------------------------------

CharInfo ModelConsole::cell(int column, int row) const {
  // The readers below take lock() instead of enter(), so they are not counted, do not use up a
  // call number and cannot be refused.
  auto held = lock();
  if (!state_->inBuffer(column, row)) return CharInfo{};
  return state_->at(column, row);
}

void ModelConsole::setCell(int column, int row, CharInfo value) {
  auto held = lock();
  if (!state_->inBuffer(column, row)) return;
  state_->at(column, row) = value;
  state_->changed();
}

std::string ModelConsole::bufferRow(int row) const {
  auto held = lock();
  const State& s = *state_;
  if (row < 0 || row >= s.bufferSize.y) return {};
  std::string text;
  text.reserve(static_cast<std::size_t>(s.bufferSize.x));
  for (int x = 0; x < s.bufferSize.x; ++x) {
    // The row comes at full width, trailing blanks included.
    text.push_back(static_cast<char>(state_->at(x, row).ch));
  }
  return text;
}

std::string ModelConsole::screenRow(int row) const {
  int top = 0;
  {
    // The lock must be released before bufferRow() takes it again: std::mutex is not recursive,
    // and holding it here would deadlock.
    auto held = lock();
    top = state_->window.top;
  }
  // Rows count from 1 at the window's top: with top 10, row 1 is buffer row 10. Only the buffer's
  // edges bound the result, not the window's bottom.
  return bufferRow(top + row - 1);
}

std::vector<std::string> ModelConsole::screenRows() const {
  SmallRect shown;
  {
    auto held = lock();
    shown = state_->window;
  }
  std::vector<std::string> rows;
  for (int y = shown.top; y <= shown.bottom; ++y) rows.push_back(bufferRow(y));
  return rows;
}

Coord ModelConsole::bufferSize() const {
  auto held = lock();
  return state_->bufferSize;
}

SmallRect ModelConsole::window() const {
  auto held = lock();
  return state_->window;
}

Coord ModelConsole::cursorPosition() const {
  auto held = lock();
  return state_->cursor;
}

CursorInfo ModelConsole::cursorInfo() const {
  auto held = lock();
  return state_->cursorInfo;
}

std::uint16_t ModelConsole::textAttribute() const {
  auto held = lock();
  return state_->attributes;
}

std::uint32_t ModelConsole::inputMode() const {
  auto held = lock();
  return state_->inputMode;
}

std::uint64_t ModelConsole::generation() const {
  auto held = lock();
  return state_->generation;
}

ModelConsole::Snapshot ModelConsole::snapshot() const {
  // One lock covers the whole copy, so cursor, window and cells belong to the same moment.
  auto held = lock();
  State& s = *state_;
  Snapshot shot;
  shot.bufferSize = s.bufferSize;
  shot.window = s.window;
  shot.cursor = s.cursor;
  shot.cursorInfo = s.cursorInfo;
  shot.cells.reserve(static_cast<std::size_t>(width(s.window) * height(s.window)));
  for (int y = s.window.top; y <= s.window.bottom; ++y) {
    for (int x = s.window.left; x <= s.window.right; ++x) {
      // A place outside the buffer yields a default cell instead of being skipped, so the cell at
      // x, y stays at (y - top) * width + (x - left).
      shot.cells.push_back(s.inBuffer(x, y) ? s.at(x, y) : CharInfo{});
    }
  }
  return shot;
}

}  // namespace pelm::platform
