// Escape sequences emitted:
//   ESC [ 0 m             colours back to the terminal's own
//   ESC [ fg ; bg m       fg 30-37 / 90-97 / 39, bg 40-47 / 100-107 / 49
//   ESC [ H, ESC [ 2 J    home and clear (first render, after invalidate)
//   ESC [ r ; c H         cursor to row r, column c (ESC [ r H for column 1)
//   ESC [ K               erase to the end of the line (blank tails)
//   ESC [ ? 25 h / l      show / hide the cursor
#include "platform/posix/screen_renderer.hpp"

#include <algorithm>

#include "platform/posix/cp437.hpp"

namespace pelm::platform {
namespace {

// Digits come out lowest first, so they are kept in a small array and pushed in reverse. A
// negative value is written as 0, and the do loop gives 0 its one digit.
void appendNumber(std::string& out, int value) {
  char digits[12];
  const std::size_t n = static_cast<std::size_t>(std::max(0, value));
  int count = 0;
  std::size_t v = n;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (count > 0) out.push_back(digits[--count]);
}

// Console colour bits (1 blue, 2 green, 4 red) in ANSI order (1 red, 4 blue).
int ansiColour(int consoleColour) {
  // Bits 1 and 4 trade places and green stays: 3 (blue and green) becomes 6, 4 (red) becomes 1.
  // The intensity bit drops out here; penSequence picks the base 90 or 100 for it.
  return ((consoleColour & 1) << 2) | (consoleColour & 2) | ((consoleColour & 4) >> 2);
}

// Both edges belong to the rectangle: columns 0 to 30 are 31 wide.
int width(const SmallRect& r) { return r.right - r.left + 1; }
int height(const SmallRect& r) { return r.bottom - r.top + 1; }

}  // namespace

// The attribute stays in the low byte and the marks go above it. With start colour 7, attribute
// 0x0A differs in the foreground only and gives 0x20A. The largest result with colours on is
// 0x3FF, so it never equals kTerminalDefault.
std::uint16_t ScreenRenderer::penFor(std::uint16_t attributes) const {
  if (!colours_.enabled) return kTerminalDefault;
  auto pen = static_cast<std::uint16_t>(attributes & 0xFF);
  if ((attributes & 0x0F) == (colours_.startAttributes & 0x0F))
    pen = static_cast<std::uint16_t>(pen | kOwnForeground);
  if ((attributes & 0xF0) == (colours_.startAttributes & 0xF0))
    pen = static_cast<std::uint16_t>(pen | kOwnBackground);
  return pen;
}

std::string ScreenRenderer::penSequence(std::uint16_t pen) {
  // This must be tested first: 0xFFFF has both mark bits set and would otherwise come out as
  // 39;49.
  if (pen == kTerminalDefault) return "\x1b[0m";
  const int fg = pen & 0x0F;
  const int bg = (pen >> 4) & 0x0F;
  std::string out = "\x1b[";
  // For pen 0x20A the foreground is 10: bit 8 selects base 90, ansiColour gives 2, so 92 is
  // written.
  appendNumber(out, (pen & kOwnForeground) ? 39 : ((fg & 8) ? 90 : 30) + ansiColour(fg));
  out.push_back(';');
  appendNumber(out, (pen & kOwnBackground) ? 49 : ((bg & 8) ? 100 : 40) + ansiColour(bg));
  out.push_back('m');
  return out;
}

std::string ScreenRenderer::colourSequence(std::uint16_t attributes) const {
  const std::uint16_t pen = penFor(attributes);
  return pen == kTerminalDefault ? std::string() : penSequence(pen);
}

// Uses only stack arrays and plain loops, as a signal handler needs. The prefix, the digits of an
// int and the five closing characters together fit in text.
std::size_t ScreenRenderer::formatRestoreSequence(char* buffer, std::size_t capacity,
                                                  int rowsDrawn) {
  if (rowsDrawn <= 0) return 0;
  constexpr char kPrefix[] = "\x1b[0m\x1b[?25h\x1b[";
  char text[48];
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof kPrefix; ++i) text[n++] = kPrefix[i];
  char digits[12];
  int count = 0;
  int v = rowsDrawn;
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && count < 11);
  while (count > 0) text[n++] = digits[--count];
  // The cursor goes to the last drawn row and a line feed takes it below, which also scrolls when
  // that row is the terminal's last.
  for (const char c : {';', '1', 'H', '\r', '\n'}) text[n++] = c;
  // All or nothing: a buffer that is too small is left untouched and gets length 0.
  if (n > capacity) return 0;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = text[i];
  return n;
}

std::string ScreenRenderer::restoreSequence() const {
  char buffer[48];
  const std::size_t n = formatRestoreSequence(buffer, sizeof buffer, rowsDrawn_);
  return std::string(buffer, n);
}

void ScreenRenderer::invalidate() { known_ = false; }

void ScreenRenderer::reset(int columns, int rows, std::string& out) {
  // The colours are reset before the clear because many terminals erase with the current
  // background.
  out += "\x1b[0m\x1b[H\x1b[2J";
  known_ = true;
  columns_ = columns;
  rows_ = rows;
  // From here on the fields describe what the clear left: blank cells, the cursor at the top left,
  // the default pen. Cursor visibility stays unknown, so placeCursor will send it.
  shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
  penRow_ = 0;
  penColumn_ = 0;
  pen_ = kTerminalDefault;
  cursorShown_ = -1;
}

std::string ScreenRenderer::render(const ModelConsole::Snapshot& frame, int terminalColumns,
                                   int terminalRows, int firstRow) {
  std::string out;
  const int columns = std::max(terminalColumns, 1);
  const int rows = std::max(terminalRows, 1);
  // This has to precede any drawing, since shown_ is sized and indexed by columns_ and rows_.
  if (!known_ || columns != columns_ || rows != rows_) reset(columns, rows, out);

  const int frameWidth = std::max(width(frame.window), 0);
  const int frameHeight = std::max(height(frame.window), 0);
  // A snapshot with fewer cells than its window needs is not indexed at all; both draw sizes
  // become 0 and the rows come out blank.
  const bool complete = frame.cells.size() >= static_cast<std::size_t>(frameWidth) *
                                                  static_cast<std::size_t>(frameHeight);
  // Kept in a member because placeCursor needs the same offset. The clamp keeps at least one row
  // of a non-empty window in view.
  firstRow_ = std::clamp(firstRow, 0, std::max(frameHeight - 1, 0));
  const int drawWidth = complete ? std::min(frameWidth, columns) : 0;
  const int drawHeight = complete ? std::min(frameHeight - firstRow_, rows) : 0;

  std::vector<Cell> want(static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    // Cells outside the window keep this blank, so drawRow removes whatever stood there.
    std::fill(want.begin(), want.end(), Cell{});
    for (int c = 0; r < drawHeight && c < drawWidth; ++c) {
      const CharInfo& cell = frame.cells[static_cast<std::size_t>(r + firstRow_) *
                                             static_cast<std::size_t>(frameWidth) +
                                         static_cast<std::size_t>(c)];
      want[static_cast<std::size_t>(c)] =
          Cell{cell.ch, penFor(static_cast<std::uint16_t>(cell.attributes & 0xFF))};
    }
    drawRow(r, want.data(), out);
  }
  rowsDrawn_ = drawHeight;
  // Last, because drawing the rows moves the terminal's cursor.
  placeCursor(frame, out);
  return out;
}

void ScreenRenderer::drawRow(int row, const Cell* want, std::string& out) {
  Cell* have = &shown_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_)];
  // With colours on, penFor never yields the default pen, so blanks inside the window count as
  // content and are written as spaces. Without colours, trailing spaces fall into the tail.
  int tail = columns_;  // from here on the row is blank in the terminal's colours
  while (tail > 0 && want[tail - 1] == Cell{}) --tail;

  int c = 0;
  while (c < tail) {
    if (want[c] == have[c]) {
      ++c;
      continue;
    }
    // The run grows while another change lies within kMaxGap columns of the last one. Changes at
    // columns 3 and 6 rewrite 3 to 6 at once; changes at 3 and 8 become two runs.
    int last = c;
    for (int k = c + 1; k < tail && k - last <= kMaxGap; ++k) {
      if (!(want[k] == have[k])) last = k;
    }
    for (int k = c; k <= last; ++k) put(row, k, want[k], out);
    c = last + 1;
  }

  // Only leftovers need erasing; if the tail is blank already, nothing is sent.
  int firstStale = tail;
  while (firstStale < columns_ && have[firstStale] == Cell{}) ++firstStale;
  if (firstStale < columns_) {
    moveTo(row, firstStale, out);
    // The erase may fill with the current background, so the default pen must be set before it.
    setPen(kTerminalDefault, out);
    out += "\x1b[K";
    std::fill(have + firstStale, have + columns_, Cell{});
  }
}

void ScreenRenderer::moveTo(int row, int column, std::string& out) {
  // A written character advances the cursor by itself, so neighbouring cells need no sequence. An
  // unknown position is -1 and matches no cell, which forces a full move.
  if (penRow_ == row && penColumn_ == column) return;
  penRow_ = row;
  penColumn_ = column;
  if (row == 0 && column == 0) {
    out += "\x1b[H";
    return;
  }
  out += "\x1b[";
  appendNumber(out, row + 1);
  if (column > 0) {
    out.push_back(';');
    appendNumber(out, column + 1);
  }
  out.push_back('H');
}

void ScreenRenderer::put(int row, int column, const Cell& cell, std::string& out) {
  moveTo(row, column, out);
  setPen(cell.pen, out);
  appendCp437AsUtf8(out, cell.ch);
  // Recording the cell here keeps shown_ in step with the bytes sent; the next render compares
  // against it.
  shown_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column)] = cell;
  // After the last column the terminal holds its wrap pending; where the
  // next character lands is then better not guessed.
  if (++penColumn_ >= columns_) penRow_ = penColumn_ = -1;
}

void ScreenRenderer::setPen(std::uint16_t pen, std::string& out) {
  // pen_ is an int so that -1 differs from every 16-bit pen.
  if (pen_ == pen) return;
  out += penSequence(pen);
  pen_ = pen;
}

void ScreenRenderer::placeCursor(const ModelConsole::Snapshot& frame, std::string& out) {
  // Counted from the terminal's top row: cursor row 15 of the window with firstRow_ 8 is row 7.
  const int row = frame.cursor.y - frame.window.top - firstRow_;
  const int column = frame.cursor.x - frame.window.left;
  const bool visible = frame.cursorInfo.visible != kFalse && row >= 0 && column >= 0 &&
                       row < std::min(height(frame.window) - firstRow_, rows_) &&
                       column < std::min(width(frame.window), columns_);
  // A hidden cursor is not moved. The unknown state -1 passes both tests below, so the first
  // render after a reset sends show or hide either way.
  if (visible) {
    moveTo(row, column, out);
    if (cursorShown_ != 1) out += "\x1b[?25h";
  } else if (cursorShown_ != 0) {
    out += "\x1b[?25l";
  }
  cursorShown_ = visible ? 1 : 0;
}

}  // namespace pelm::platform
