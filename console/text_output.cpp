// Platform calls used here: GetConsoleScreenBufferInfo, WriteConsoleOutputA,
// ScrollConsoleScreenBufferA, FillConsoleOutputAttribute,
// FillConsoleOutputCharacterA, SetConsoleCursorPosition,
// SetConsoleWindowInfo, SetConsoleTextAttribute, WriteFile, Beep. A WriteFile
// that the output refuses ends the run (output_failure.hpp).
//
// One writeConsoleText call reads the console once, puts each row's piece of
// a run on the screen with one cell-block write and places the cursor once.
#include "console/text_output.hpp"

#include <algorithm>
#include <climits>

#include "console/entry_record.hpp"
#include "console/output_failure.hpp"
#include "console/screen_geometry.hpp"

namespace pelm::console {
namespace {

constexpr int kRunSize = 1024;

// The colours setColour keeps for later writes.
struct TextState {
  int foreground = 7;
  int background = 0;
  // A line break of writeNewline is being written: on a view of one row its
  // scroll is owed to the next write.
  bool owingLineBreak = false;
};

TextState text;
files::FileOps consoleOps;

std::int16_t to16(int value) { return static_cast<std::int16_t>(value); }

// One call's view of the console, in 0-based buffer cells.
struct WriteContext {
  int viewLeft = 0;
  int viewRight = 0;
  int viewTop = 0;
  int viewBottom = 0;
  int screenTop = 0;
  int x = 0;  // the cursor: where the run's first byte goes
  int y = 0;
  int bufferWidth = 80;
  int bufferHeight = 25;
  std::uint16_t attribute = 7;
  platform::Handle handle = 0;
  std::uint8_t run[kRunSize];
  int runLength = 0;
  // The last thing this call did was to fill the view's bottom-right cell:
  // only then is the row below owed to the next write. A cursor that merely
  // stood below the view when the call began (the console put it there) is
  // no such debt: the view scrolls to it at once.
  bool filledCorner = false;
};

void writeUnchanged(const std::uint8_t* bytes, int length) {
  if (outputFailed()) return;  // the run has ended (it goes on only on the model)
  auto& p = platform::current();
  const platform::Handle handle = getConsoleHandle(false);
  while (length > 0) {
    std::uint32_t written = 0;
    if (!p.WriteFile(handle, bytes, static_cast<std::uint32_t>(length), &written) || written == 0) {
      endOnOutputFailure();
      return;
    }
    const int done = std::min(length, static_cast<int>(std::min<std::uint32_t>(written, INT_MAX)));
    bytes += done;
    length -= done;
  }
}

void fillRow(WriteContext& c, int row) {
  auto& p = platform::current();
  const auto count = static_cast<std::uint32_t>(c.viewRight - c.viewLeft + 1);
  const platform::Coord start{to16(c.viewLeft), to16(row)};
  std::uint32_t written = 0;
  p.FillConsoleOutputAttribute(c.handle, c.attribute, count, start, &written);
  p.FillConsoleOutputCharacterA(c.handle, ' ', count, start, &written);
}

// Brings rows below the view into it: first by moving the view down inside a
// taller buffer, then by scrolling the buffer's contents up.
void scrollView(WriteContext& c, int n) {
  if (c.viewBottom + 1 < c.bufferHeight) {
    const int k = std::min(c.bufferHeight - c.viewBottom - 1, n);
    c.viewTop += k;
    c.viewBottom += k;
    n -= k;
    if (n == 0) return;
  }
  if (n >= c.bufferHeight) {
    for (int row = c.viewTop; row <= c.viewBottom; ++row) fillRow(c, row);
  } else {
    const platform::SmallRect moved{0, to16(n), to16(c.bufferWidth - 1), to16(c.bufferHeight - 1)};
    platform::current().ScrollConsoleScreenBufferA(c.handle, moved, nullptr, {0, 0},
                                                   {' ', c.attribute});
    // The console blanks only the moved rows that nothing moved into; when
    // the scroll is deeper than the rows it keeps, the rows in between keep
    // their old text unless blanked here.
    if (n > c.bufferHeight - n) {
      for (int row = c.bufferHeight - n; row < c.bufferHeight; ++row) fillRow(c, row);
    }
  }
  c.y = c.viewBottom;
}

bool writeCells(WriteContext& c, const std::uint8_t* bytes, int chunk) {
  platform::CharInfo cells[kRunSize];
  for (int i = 0; i < chunk; ++i) cells[i] = {bytes[i], c.attribute};
  platform::SmallRect region{to16(c.x), to16(c.y), to16(c.x + chunk - 1), to16(c.y)};
  return platform::current().WriteConsoleOutputA(c.handle, cells, {to16(chunk), 1}, {0, 0},
                                                 &region) == 1;
}

void flushRun(WriteContext& c) {
  int offset = 0;
  int n = c.runLength;
  c.runLength = 0;
  while (n > 0) {
    const int chunk = std::min(n, c.viewRight - c.x + 1);
    if (chunk <= 0) {
      // A cursor right of the frozen screen (the console's buffer was widened
      // behind our back): continue on the next row instead of looping.
      c.x = c.viewLeft;
      ++c.y;
      continue;
    }
    if (c.y > c.viewBottom) scrollView(c, c.y - c.viewBottom);
    if (!writeCells(c, c.run + offset, chunk)) return;
    n -= chunk;
    offset += chunk;
    c.x += chunk;
    c.filledCorner = false;
    if (c.x == c.viewRight + 1) {
      c.filledCorner = c.y == c.viewBottom;
      c.x = c.viewLeft;
      ++c.y;
    }
  }
}

// Runs the bytes through the character rules. `col` is the working column:
// where the cursor will stand once the run is on the screen.
void applyCharacterRules(WriteContext& c, const std::uint8_t* bytes, int length) {
  const int width = c.viewRight - c.viewLeft + 1;
  if (width <= 0) return;
  int col = c.x;
  auto advance = [&](int n) {
    col += n;
    if (col > c.viewRight) col = (col - c.viewLeft) % width + c.viewLeft;
  };
  auto moveBy = [&](int dx, int dy) {
    if (c.runLength > 0) flushRun(c);
    c.filledCorner = false;
    c.x += dx;
    c.y += dy;
    col = c.x;
  };
  for (int i = 0; i < length; ++i) {
    const std::uint8_t ch = bytes[i];
    switch (ch) {
      case 7:
        beep();
        break;
      case 8:
        moveBy(col > c.viewLeft ? -1 : 0, 0);
        break;
      case 9: {
        const int n = 8 - (col - c.viewLeft) % 8;
        if (c.runLength > 0 && c.runLength + n > kRunSize) flushRun(c);
        std::fill_n(c.run + c.runLength, n, ' ');
        c.runLength += n;
        advance(n);
        break;
      }
      case 10:
        moveBy(c.viewLeft - col, 1);
        break;
      case 13:
        moveBy(c.viewLeft - col, 0);
        break;
      default:
        if (c.runLength == kRunSize) flushRun(c);
        c.run[c.runLength++] = ch;
        advance(1);
        break;
    }
  }
  if (c.runLength > 0) flushRun(c);
  // A line break below the view is writeOnScreen's to scroll.
}

void beginContext(WriteContext& c) {
  int screenTop = 0;
  int cols = 0;
  int viewTop = 0;
  int viewBottom = 0;
  getScreenWindow(nullptr, &screenTop, &cols, nullptr);
  getViewRange(&viewTop, &viewBottom);
  c.viewLeft = 0;
  c.viewRight = cols - 1;
  c.viewTop = screenTop + viewTop - 1;
  c.viewBottom = screenTop + viewBottom - 1;
  c.screenTop = screenTop;
  c.handle = getConsoleHandle(false);
  platform::ScreenBufferInfo info;
  if (platform::current().GetConsoleScreenBufferInfo(c.handle, &info)) {
    c.x = info.cursorPosition.x;
    c.y = info.cursorPosition.y;
    c.bufferWidth = info.size.x;
    c.bufferHeight = info.size.y;
    c.attribute = info.attributes;
  } else {
    c.x = c.viewLeft;
    c.y = c.viewTop;
  }
}

// writeConsoleText on a console: the bytes become cells of the screen. A
// function of its own because with output redirected every result goes
// through writeConsoleText, and this part's frame, with its run and cell
// buffers, would be set up for nothing.
void writeOnScreen(const std::uint8_t* bytes, int length) {
  ScreenState& screen = screenState();
  WriteContext c;
  beginContext(c);
  if (screen.scrollPending) {
    screen.scrollPending = false;
    c.x = c.viewLeft;
    ++c.y;
    if (c.y > c.viewBottom) scrollView(c, c.y - c.viewBottom);
  }
  applyCharacterRules(c, bytes, length);
  if (c.filledCorner && c.x == c.viewLeft && c.y == c.viewBottom + 1) {
    // This call's characters filled the bottom-right cell: its scroll waits
    // for the next write.
    c.x = c.viewRight;
    c.y = c.viewBottom;
    screen.scrollPending = true;
  } else if (c.y > c.viewBottom && c.viewTop == c.viewBottom && text.owingLineBreak) {
    // A view of one row keeps showing the row that writeNewline ended (an
    // entry and its results) until the next write: the last row's scroll is
    // owed, like the filled corner's.
    if (c.y > c.viewBottom + 1) scrollView(c, c.y - c.viewBottom - 1);
    c.y = c.viewBottom;
    screen.scrollPending = true;
  } else if (c.y > c.viewBottom) {
    scrollView(c, c.y - c.viewBottom);
  }
  platform::current().SetConsoleCursorPosition(c.handle, {to16(c.x), to16(c.y)});
  if (c.viewTop != c.screenTop) {
    platform::current().SetConsoleWindowInfo(
        c.handle, platform::kTrue,
        {to16(c.viewLeft), to16(c.viewTop), to16(c.viewRight), to16(c.viewBottom)});
    // Without this the frozen screen would stay above the window, and the
    // line editor's cursor moves to the rows it now shows would be refused.
    moveScreenDown(c.viewTop - c.screenTop);
  }
  updateGeometry();
}

ErrorCode consoleWriteBytes(files::FileSlot&, const std::uint8_t* source, std::int64_t count) {
  const bool unchanged = !screenState().geometry.usable();
  while (count > 0) {
    const auto piece = static_cast<int>(std::min<std::int64_t>(count, INT_MAX));
    // writeConsoleText's own choice, made once for all pieces.
    if (unchanged) {
      writeUnchanged(source, piece);
    } else {
      writeConsoleText(source, piece, 0);
    }
    source += piece;
    count -= piece;
  }
  return ErrorCode::Success;
}

// The rest of writeUnchanged's work when the first WriteFile did not take
// every byte: a refusal ends the run, bytes left over go out as usual.
[[gnu::noinline]] void finishUnchanged(platform::Bool done, std::uint32_t written,
                                       const std::uint8_t* bytes, std::uint32_t length) {
  if (!done || written == 0) {
    endOnOutputFailure();
  } else if (written < length) {
    writeUnchanged(bytes + written, static_cast<int>(length - written));
  }
}

// Whether the console's slot sends its bytes out unchanged: it writes with
// consoleWriteBytes to output that is not a console, and its column is its
// own.
bool writesUnchanged(const files::FileSlot& slot) {
  return slot.ops == &consoleOps && consoleOps.writeBytes == consoleWriteBytes &&
         slot.redirection == nullptr && !screenState().geometry.usable();
}

void writeToSlot(files::FileNumber fileNumber, const void* bytes, std::int64_t count) {
  if (fileNumber != 0) {
    files::writeBytesAt(files::slotForNumber(fileNumber), 0, bytes, count, true);
    return;
  }
  files::FileSlot& slot = files::consoleSlot();
  if (!slot.isOpen()) ensureConsoleSlot();
  if (count > INT_MAX || !writesUnchanged(slot)) {
    files::writeBytesAt(&slot, 0, bytes, count, true);
    return;
  }
  // What writeBytesAt would do through the slot, without the way through it:
  // every result of a batch run comes here. The console's slot keeps its
  // pushed-back bytes on a write.
  const auto* unchanged = static_cast<const std::uint8_t*>(bytes);
  const auto length = static_cast<std::uint32_t>(count);
  files::advanceColumn(slot, unchanged, count);
  if (outputFailed()) return;
  // writeUnchanged's first WriteFile, made here: nearly always it takes every
  // byte.
  std::uint32_t written = 0;
  const platform::Bool done =
      platform::current().WriteFile(getConsoleHandle(false), unchanged, length, &written);
  if (!done || written != length) finishUnchanged(done, written, unchanged, length);
}

}  // namespace

void resetTextState() {
  text = TextState{};
  consoleOps = files::FileOps{};
  files::consoleSlot() = files::FileSlot{};
  resetOutputFailure();
}

void writeConsoleText(const std::uint8_t* bytes, int length, int flags) {
  if (length <= 0 && (flags & kResolvePending) == 0) return;
  if (length < 0) length = 0;
  if (!screenState().geometry.usable()) {
    writeUnchanged(bytes, length);
    return;
  }
  writeOnScreen(bytes, length);
}

void writeConsoleText(std::string_view bytes, int flags) {
  writeConsoleText(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                   static_cast<int>(bytes.size()), flags);
}

void writeText(files::FileNumber fileNumber, std::string_view bytes, EndAction endAction) {
  if (!bytes.empty()) {
    writeToSlot(fileNumber, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    if (fileNumber == 0) recordText(bytes);
  }
  writeNewline(fileNumber, endAction);
}

void writeNewline(files::FileNumber fileNumber, EndAction endAction) {
  if (endAction != EndAction::LineBreak) return;
  text.owingLineBreak = fileNumber == 0;
  writeToSlot(fileNumber, "\r\n", 2);
  text.owingLineBreak = false;
  if (fileNumber == 0) recordLineEnd();
}

// Only the cursor moves: the cells it passes keep what they show. Numbered
// files never take this call in this program and are left alone.
void moveToColumn(files::FileNumber fileNumber, int column) {
  if (fileNumber != 0) return;
  files::FileSlot& slot = ensureConsoleSlot();
  // A record of the session takes the spaces the screen shows as cells
  // passed; on a terminal that cannot address the cursor they are written.
  recordColumn(column);
  if (const ScreenState& screen = screenState(); screen.geometryLoaded && !screen.outputIsConsole) {
    // Output that is not a console has no cursor: every console call below
    // would be refused, and only the slot's column and the cleared pending
    // scroll would remain. Asked once per entry in a batch run.
    int width = 0;
    getScreenSize(&width, nullptr);
    if (column > width) column %= width;
    slot.column = static_cast<std::uint32_t>((column <= 0 ? 1 : column) - 1);
    screenState().scrollPending = false;
    return;
  }
  writeConsoleText(nullptr, 0, kResolvePending);
  int x = 0;
  int width = 0;
  getCursorPosition(&x, nullptr);
  getScreenSize(&width, nullptr);
  if (column > width) column %= width;
  if (x > column) {
    // Not writeNewline: the cursor goes on to the next row at once, even on
    // a screen of one row, and the screen's row ends, not the record's line.
    writeToSlot(0, "\r\n", 2);
    moveCursor(0, column, CursorVisibility::Keep);
  } else {
    moveCursor(0, column <= 0 ? 1 : column, CursorVisibility::Keep);
  }
}

int setColour(int foreground, int background, int keep) {
  const int previous = text.foreground + 65536 * text.background;
  if ((keep & kKeepForeground) == 0) text.foreground = foreground & 0x0F;
  if ((keep & kKeepBackground) == 0) text.background = background & 0x0F;
  // Output that is not a console has no attribute to set: the call would be
  // refused, twice per entry in a batch run.
  if (const ScreenState& screen = screenState(); screen.geometryLoaded && !screen.outputIsConsole) {
    return previous;
  }
  platform::current().SetConsoleTextAttribute(
      getConsoleHandle(false), static_cast<std::uint16_t>(text.background * 16 + text.foreground));
  return previous;
}

void beep() { platform::current().Beep(1000, 250); }

files::FileOps& consoleFileOps() { return consoleOps; }

files::FileSlot& ensureConsoleSlot() {
  files::FileSlot& slot = files::consoleSlot();
  if (slot.isOpen()) return slot;
  int width = 0;
  getScreenSize(&width, nullptr);
  consoleOps.writeBytes = consoleWriteBytes;
  slot = files::FileSlot{};
  slot.mode = 4;
  slot.kind = files::kKindFile;
  slot.access = files::FileAccess::ReadWrite;
  slot.column = static_cast<std::uint32_t>(std::max(0, getCursorColumn() - 1));
  slot.width = static_cast<std::uint32_t>(width);
  slot.ops = &consoleOps;
  return slot;
}

}  // namespace pelm::console
