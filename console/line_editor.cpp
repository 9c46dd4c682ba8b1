// Platform calls: GetConsoleMode (is standard input a console?) and
// WaitForSingleObject on the input handle, with no time-out: the program
// sleeps until input or a control event arrives, instead of waking at
// intervals to look. Everything else goes through the cursor, text output
// and key queue of the console layer.
#include "console/line_editor.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "console/entry_record.hpp"
#include "console/field_reader.hpp"
#include "console/key_queue.hpp"
#include "console/line_echo.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "files/file_device.hpp"

namespace pelm::console {
namespace {

constexpr int kTabWidth = 8;

struct LineEditorState {
  bool readerFilledIn = false;
  // Whether standard input is a console does not change while the program
  // runs: asked once, with the reader's filling in, not once per entry.
  bool redirected = false;
};

LineEditorState& editorState() {
  static LineEditorState state;
  return state;
}

// The console slot's reader when standard input is a console: the fields
// then come from the edited line, never from the slot.
ErrorCode unusedConsoleRead(files::FileSlot*, std::uint8_t*, std::int64_t* count) {
  if (count != nullptr) *count = 0;
  return ErrorCode::InvalidCall;
}

void fillInConsoleReader(bool redirected) {
  ensureConsoleSlot();
  consoleFileOps().readBytes = redirected ? &files::readStandardInput : &unusedConsoleRead;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

void waitUntilKeyAvailable() {
  platform::Platform& host = platform::current();
  // A wait may also end without a key (a control event, a resize): the
  // queue is asked again.
  while (!keyAvailable()) host.WaitForSingleObject(getConsoleHandle(true), platform::kInfinite);
}

KeyCode codeFromKeyString(const std::string& s) {
  if (s.size() == 1) return static_cast<std::uint8_t>(s[0]);
  return static_cast<std::uint8_t>(s[1]) * 256 + 255;
}

KeyCode waitForKey() {
  waitUntilKeyAvailable();
  const std::string s = readKeyString();
  return s.empty() ? kNoKey : codeFromKeyString(s);
}

// One line being edited. Byte i of the line lies i cells after the line's
// first cell, wrapping from column W to column 1 of the next row; the cursor
// stands on the cell of byte pos.
class EditSession {
 public:
  EditSession() { getScreenSize(&width_, &height_); }

  // Reads keys until Enter. False when the line could not grow.
  bool run() {
    const bool wasVisible = (moveCursor(0, 0, CursorVisibility::Keep) & kCursorWasVisible) != 0;
    moveCursor(0, 0, CursorVisibility::Hide);
    moveCursor(0, 0, CursorVisibility::Show);
    bool fits = true;
    for (;;) {
      getCursorPosition(&col_, &row_);
      const KeyCode code = waitForKey();
      if (code == kNoKey) continue;
      fits = act(code);
      moveCursor(0, 0, CursorVisibility::Show);
      if (!fits || code == kKeyEnter || code == kKeyLineFeed) break;
    }
    getCursorPosition(&col_, &row_);
    moveAlong(static_cast<std::int64_t>(line_.size() - pos_));
    moveCursor(0, 0, wasVisible ? CursorVisibility::Show : CursorVisibility::Hide);
    return fits;
  }

  std::string& line() { return line_; }

 private:
  // False only when the line could not grow.
  bool act(KeyCode code) {
    const std::int64_t length = static_cast<std::int64_t>(line_.size());
    const std::int64_t pos = static_cast<std::int64_t>(pos_);
    switch (code) {
      case kKeyTab:
        return insert(' ', static_cast<std::size_t>(kTabWidth - pos % kTabWidth));
      case kKeyBackspace:
        if (pos > 0) {
          moveAlong(-1);
          --pos_;
          deleteAtPos();
        }
        return true;
      case kKeyDelete:
        if (pos < length) {
          deleteAtPos();
        } else {
          beep();  // the only key that beeps
        }
        return true;
      case kKeyLeft:
        if (pos > 0) {
          --pos_;
          moveAlong(-1);
        }
        return true;
      case kKeyRight:
        if (pos < length) {
          ++pos_;
          moveAlong(1);
        }
        return true;
      case kKeyHome:
        moveAlong(-pos);
        pos_ = 0;
        return true;
      case kKeyEnd:
        moveAlong(length - pos);
        pos_ = line_.size();
        return true;
      case kKeyUp:
        if (pos >= width_) {
          moveAlong(-width_);
          pos_ -= static_cast<std::size_t>(width_);
        }
        return true;
      case kKeyDown:
        if (pos + width_ <= length) {
          moveAlong(width_);
          pos_ += static_cast<std::size_t>(width_);
        }
        return true;
      case kKeyEscape:
        eraseLine();
        return true;
      default:
        // Characters 32..255 (127 included) are typed; Insert, Page Up,
        // Page Down, F keys, closeKey and other control codes do nothing.
        if (code >= 32 && code <= 255) return insert(static_cast<char>(code), 1);
        return true;
    }
  }

  // Moves the cursor delta cells along the line. The cell just past the
  // bottom-right corner exists only after a scroll, which a line break there
  // brings about; any other cell off the view is not applied by moveCursor.
  void moveAlong(std::int64_t delta) {
    const std::int64_t cell = (row_ - 1) * std::int64_t{width_} + (col_ - 1) + delta;
    const std::int64_t row = floorDiv(cell, width_) + 1;
    const std::int64_t col = cell - (row - 1) * width_ + 1;
    if (row == height_ + 1 && col == 1) {
      moveCursor(height_, width_, CursorVisibility::Keep);
      writeConsoleText("\r\n", 0);
    } else {
      moveCursor(static_cast<int>(row), static_cast<int>(col), CursorVisibility::Keep);
    }
    row_ = static_cast<int>(row);
    col_ = static_cast<int>(col);
  }

  // Inserts n copies of ch at pos, rewriting the line from there on with the
  // cursor hidden, and puts the cursor behind the inserted bytes.
  bool insert(char ch, std::size_t n) {
    moveCursor(0, 0, CursorVisibility::Hide);
    const int startRow = row_;
    const int startCol = col_;
    const std::size_t oldLength = line_.size();
    try {
      line_.insert(pos_, n, ch);
    } catch (const std::bad_alloc&) {
      return false;
    }
    writeConsoleText(std::string_view(line_).substr(pos_), 0);
    getCursorPosition(&col_, &row_);
    if (pos_ != oldLength && writeRanPastCorner(startRow, startCol)) {
      // The view scrolled under the start cell; count back from where the
      // write ended instead.
      moveAlong(static_cast<std::int64_t>(pos_) - static_cast<std::int64_t>(oldLength));
    } else {
      row_ = startRow;
      col_ = startCol;
      moveAlong(static_cast<std::int64_t>(n));
    }
    pos_ += n;
    return true;
  }

  // Whether the rewritten tail, from the start cell, ended beyond the cell
  // just past the bottom-right corner, so that the write scrolled the view.
  bool writeRanPastCorner(int startRow, int startCol) const {
    const std::int64_t tail = static_cast<std::int64_t>(line_.size() - pos_);
    const std::int64_t cell = (startRow - 1) * std::int64_t{width_} + (startCol - 1) + tail;
    const std::int64_t row = floorDiv(cell, width_) + 1;
    const std::int64_t col = cell - (row - 1) * width_ + 1;
    return row > height_ + 1 || (row == height_ + 1 && col > 1);
  }

  void deleteAtPos() {
    moveCursor(0, 0, CursorVisibility::Hide);
    line_.erase(pos_, 1);
    writeConsoleText(std::string_view(line_).substr(pos_), 0);
    writeConsoleText(" ", 0);  // blanks the old last byte's cell
    moveCursor(row_, col_, CursorVisibility::Keep);
  }

  void eraseLine() {
    moveAlong(-static_cast<std::int64_t>(pos_));
    if (!line_.empty()) {
      moveCursor(0, 0, CursorVisibility::Hide);
      writeSpaces(line_.size());
      line_.clear();
      moveCursor(row_, col_, CursorVisibility::Keep);
    }
    pos_ = 0;
  }

  static void writeSpaces(std::size_t count) {
    static constexpr char kSpaces[] =
        "                                                                ";
    constexpr std::size_t kChunk = sizeof(kSpaces) - 1;
    while (count > 0) {
      const std::size_t n = std::min(count, kChunk);
      writeConsoleText(std::string_view(kSpaces, n), 0);
      count -= n;
    }
  }

  std::string line_;
  std::size_t pos_ = 0;
  int width_ = 0;
  int height_ = 0;
  int row_ = 0;
  int col_ = 0;
};

// The line typed on a terminal that cannot address the cursor: each key's
// change echoed on the output as it comes, the cursor left behind the line.
void echoLineInto(std::string& line) {
  LineEcho echo;
  for (;;) {
    const KeyCode code = waitForKey();
    if (code == kNoKey) continue;
    if (code == kKeyEnter || code == kKeyLineFeed) break;
    const LineEcho::Echo change = echo.apply(code);
    writeConsoleText(change.bytes, 0);
    if (change.beep) beep();
  }
  writeConsoleText(echo.finish(), 0);
  line = echo.line();
}

ErrorCode editLineInto(std::string& line) {
  if (const RecordMode mode = recordMode();
      mode == RecordMode::Inline || mode == RecordMode::InlineAndStream) {
    try {
      echoLineInto(line);
    } catch (const std::bad_alloc&) {
      return ErrorCode::NoMemory;
    }
    return ErrorCode::Success;
  }
  EditSession session;
  const bool fits = session.run();
  line = std::move(session.line());
  return fits ? ErrorCode::Success : ErrorCode::NoMemory;
}

// Standard input is redirected when it is not a console: GetConsoleMode
// refuses it.
bool isInputRedirected() {
  std::uint32_t mode = 0;
  return platform::current().GetConsoleMode(getConsoleHandle(true), &mode) == platform::kFalse;
}

// The line input on a console: prompt, edited line, line break.
ErrorCode readConsoleLine(std::string_view prompt, bool addQuestionMark, bool addNewline) {
  // A scroll owed by earlier output happens now, so that the cursor stands
  // on a real cell when editing begins; on a screen of one row, once a key
  // has come, so that the row shows the last entry and its results until
  // then.
  int rows = 0;
  getScreenSize(nullptr, &rows);
  if (rows == 1 && screenState().scrollPending) waitUntilKeyAvailable();
  writeConsoleText(nullptr, 0, kResolvePending);
  writeText(0, prompt, EndAction::None);
  if (addQuestionMark) writeText(0, "? ", EndAction::None);
  std::string line;
  if (editLineInto(line) != ErrorCode::Success) return ErrorCode::NoMemory;
  recordText(line);
  if (addNewline) writeNewline(0, EndAction::LineBreak);
  setInputText(std::move(line));
  return ErrorCode::Success;
}

}  // namespace

void resetLineEditor() { editorState() = LineEditorState{}; }

ErrorCode lineInput(std::string_view prompt, bool addQuestionMark, bool addNewline) {
  LineEditorState& state = editorState();
  if (!state.readerFilledIn) {
    state.readerFilledIn = true;
    state.redirected = isInputRedirected();
    fillInConsoleReader(state.redirected);
  }
  const bool redirected = state.redirected;
  // Redirected input is neither echoed nor edited, and the prompt is not
  // shown: the fields come straight from the stream through the console slot.
  if (redirected) return selectInputFile(0);
  resetInputSource();
  return readConsoleLine(prompt, addQuestionMark, addNewline);
}

}  // namespace pelm::console
