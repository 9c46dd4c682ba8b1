/*
 * Runs ScreenRenderer on small console snapshots and checks the escape sequences it sends. A
 * renderer remembers what it has drawn, so within a test the order of the render() calls matters:
 * each expected text is the difference from the call before. Most tests compare the exact bytes,
 * which also pins how short the output is. Others play the bytes into MiniTerminal, a small model
 * of a terminal, and compare its cells and cursor with the frame, so that they check the picture
 * and not the way it was sent.
 */
#include "platform/posix/screen_renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/posix/cp437.hpp"

namespace pelm::platform {
namespace {

using Snapshot = ModelConsole::Snapshot;

// A window of the given rows (all the same width), one attribute, cursor
// hidden unless placed.
Snapshot frame(const std::vector<std::string>& rows, std::uint16_t attributes = 7) {
  Snapshot s;
  // The first row gives the width for all of them, as cells are stored without row marks; no rows
  // at all give an empty window.
  const auto width = static_cast<std::int16_t>(rows.empty() ? 0 : rows[0].size());
  const auto height = static_cast<std::int16_t>(rows.size());
  s.bufferSize = {width, height};
  s.window = {0, 0, static_cast<std::int16_t>(width - 1), static_cast<std::int16_t>(height - 1)};
  s.cursorInfo.visible = kFalse;
  for (const std::string& row : rows) {
    for (const char c : row) s.cells.push_back({static_cast<std::uint8_t>(c), attributes});
  }
  return s;
}

void setCell(Snapshot& s, int column, int row, std::uint8_t ch, std::uint16_t attributes) {
  // The window's right edge is inclusive, hence the 1. The index is taken from the window's width,
  // which in these frames is also the buffer's.
  const int width = s.window.right - s.window.left + 1;
  s.cells[static_cast<std::size_t>(row * width + column)] = {ch, attributes};
}

// Just enough of a terminal to play the renderer's output back: cursor
// moves, clear, erase to the end of the line, colours, UTF-8 text with the
// wrap held at the last column.
class MiniTerminal {
 public:
  struct Cell {
    char32_t ch = ' ';
    std::string sgr = "0";
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  MiniTerminal(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_EQ(bytes[i + 1], '[');
        // Parameters run up to the first byte from 0x40 to 0x7E, which names the command:
        // "\x1b[2;3H" gives "2;3" and H.
        std::size_t end = i + 2;
        while (!(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      // Through uint8_t first, or a byte above 0x7F could turn negative and widen to a huge value.
      char32_t c = static_cast<std::uint8_t>(bytes[i]);
      // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9
      // one follows: C3 & 1F is 3, and 3 shifted by six bits with 29 added gives E9, the letter é.
      int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      c &= more == 0 ? 0x7F : (0x3F >> more);
      ++i;
      while (more-- > 0) c = (c << 6) | (static_cast<std::uint8_t>(bytes[i++]) & 0x3F);
      put(c);
    }
  }
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  bool cursorVisible() const { return cursorVisible_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void put(char32_t c) {
    // Writing in the last column leaves column_ equal to columns_, and the move to the next line
    // waits for another character. There is no scrolling: on the last row the text goes on in that
    // same row.
    if (column_ >= columns_) {  // the held wrap
      column_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = {c, sgr_};
    ++column_;
  }
  void control(const std::string& params, char final) {
    switch (final) {
      case 'H': {
        // Sequences count from 1 and leave out what is 1: "2;3" is row 1, column 2 here, "2" is
        // row 1, column 0, and no parameters mean the top left corner.
        const std::size_t semi = params.find(';');
        row_ = params.empty() ? 0 : std::stoi(params.substr(0, semi)) - 1;
        column_ = semi == std::string::npos ? 0 : std::stoi(params.substr(semi + 1)) - 1;
        break;
      }
      case 'J':
        ASSERT_EQ(params, "2");
        // Erased cells take the colours in force, so a clear or erase sent before the reset would
        // leave coloured blanks that the comparison finds.
        std::fill(cells_.begin(), cells_.end(), Cell{' ', sgr_});
        break;
      case 'K':
        // After a full row column_ stands one past the end; the erase then begins at the last
        // column, not outside the row.
        for (int c = std::min(column_, columns_ - 1); c < columns_; ++c) {
          cells_[static_cast<std::size_t>(row_ * columns_ + c)] = {' ', sgr_};
        }
        break;
      case 'm':
        // Replaces the colours rather than merging them, which fits a renderer that names both
        // foreground and background in each colour sequence.
        sgr_ = params;
        break;
      case 'h':
      case 'l':
        ASSERT_EQ(params, "?25");
        cursorVisible_ = final == 'h';
        break;
      default:
        // Any other command fails the test, so a new kind of sequence in the renderer has to be
        // taught to this class first.
        FAIL() << "unexpected sequence " << params << final;
    }
  }
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  std::string sgr_ = "0";
  bool cursorVisible_ = true;
};

MiniTerminal::Cell expectedCell(const ScreenRenderer& renderer, const CharInfo& cell) {
  const std::string sgr = renderer.colourSequence(cell.attributes);
  // Cuts the two bytes before the parameters and the final m: "\x1b[92;49m" is 8 long, so 5
  // characters from index 2 give "92;49". A renderer without colours gives an empty sequence, and
  // its cells keep the "0" of the reset.
  return {cell.ch == 0 ? U' ' : cp437ToUnicode(cell.ch),
          sgr.empty() ? "0" : sgr.substr(2, sgr.size() - 3)};
}

TEST(ScreenRenderer, FirstRenderClearsAndDrawsEveryCell) {
  ScreenRenderer renderer;
  Snapshot s = frame({"ab ", "cd "});
  s.cursor = {1, 0};
  s.cursorInfo.visible = kTrue;
  // The clear leaves the cursor at the top left, so the first row needs no move. The cursor at
  // column 1, row 0 becomes "1;2" at the end, counted from 1.
  EXPECT_EQ(renderer.render(s, 5, 3),
            "\x1b[0m\x1b[H\x1b[2J\x1b[39;49mab \x1b[2Hcd \x1b[1;2H\x1b[?25h");
  EXPECT_EQ(renderer.render(s, 5, 3), "") << "nothing changed, nothing sent";
}

TEST(ScreenRenderer, ChangedCellIsTheOnlyOneSent) {
  ScreenRenderer renderer;
  Snapshot s = frame({"ab ", "cd "});
  s.cursor = {1, 0};
  s.cursorInfo.visible = kTrue;
  renderer.render(s, 5, 3);
  setCell(s, 2, 1, 'x', 10);
  // Column 2 of row 1 is "2;3", and attribute 10 is bright green on the start-up background.
  // Drawing moved the terminal's cursor, so it has to be put back afterwards.
  EXPECT_EQ(renderer.render(s, 5, 3), "\x1b[2;3H\x1b[92;49mx\x1b[1;2H");
  s.cursor = {0, 1};
  EXPECT_EQ(renderer.render(s, 5, 3), "\x1b[2H");
  s.cursorInfo.visible = kFalse;
  EXPECT_EQ(renderer.render(s, 5, 3), "\x1b[?25l");
}

TEST(ScreenRenderer, ShortGapsAreRewrittenLongGapsJumped) {
  ScreenRenderer renderer;
  Snapshot s = frame({std::string(20, 'a')});
  renderer.render(s, 20, 1);
  setCell(s, 1, 0, 'X', 7);
  setCell(s, 4, 0, 'Y', 7);
  // The two unchanged cells between X and Y cost two bytes to send again, while a jump to column 5
  // would cost six. In the next render twelve cells lie between P and Q, and the seven-byte jump
  // is shorter.
  EXPECT_EQ(renderer.render(s, 20, 1), "\x1b[1;2HXaaY");
  setCell(s, 2, 0, 'P', 7);
  setCell(s, 15, 0, 'Q', 7);
  EXPECT_EQ(renderer.render(s, 20, 1), "\x1b[1;3HP\x1b[1;16HQ");
}

TEST(ScreenRenderer, NoGuessAfterTheLastColumn) {
  ScreenRenderer renderer;
  const Snapshot s = frame({"abc", "def"});
  // Once "abc" fills the line, terminals differ on where the cursor stands, so the second row is
  // addressed outright instead of relying on the wrap.
  EXPECT_EQ(renderer.render(s, 3, 2), "\x1b[0m\x1b[H\x1b[2J\x1b[39;49mabc\x1b[2Hdef\x1b[?25l");
}

// The start-up colour's parts are the terminal's own colours; every other
// colour is the console's.
TEST(ScreenRenderer, ConsoleColoursBecomeSgr) {
  struct Case {
    std::uint16_t start;
    std::uint16_t attributes;
    const char* sgr;
  };
  // Foreground and background are compared with the start-up colour separately: from 0x07, 0x17
  // keeps the foreground as 39 and gets a blue background, 44. The console has blue as bit 1 and
  // red as bit 4, SGR the other way round, so 1 becomes 44 and 4 becomes 41. Bright colours use
  // the codes from 90 and 100.
  const Case table[] = {
      {0x07, 0x07, "\x1b[39;49m"}, {0x07, 0x0A, "\x1b[92;49m"},  {0x07, 0x1F, "\x1b[97;44m"},
      {0x07, 0x4E, "\x1b[93;41m"}, {0x07, 0x80, "\x1b[30;100m"}, {0x07, 0x0C, "\x1b[91;49m"},
      {0x07, 0x09, "\x1b[94;49m"}, {0x07, 0x0B, "\x1b[96;49m"},  {0x07, 0x05, "\x1b[35;49m"},
      {0x07, 0x2D, "\x1b[95;42m"}, {0x07, 0x60, "\x1b[30;43m"},  {0x07, 0xF0, "\x1b[30;107m"},
      {0x07, 0x17, "\x1b[39;44m"}, {0x07, 0x70, "\x1b[30;47m"},  {0x07, 0x00, "\x1b[30;49m"},
      {0x1F, 0x1F, "\x1b[39;49m"}, {0x1F, 0x07, "\x1b[37;40m"},  {0x1F, 0x0A, "\x1b[92;40m"},
      {0x1F, 0x1A, "\x1b[92;49m"}, {0x1F, 0x4F, "\x1b[39;41m"},
  };
  for (const Case& c : table) {
    const ScreenRenderer renderer({c.start, true});
    EXPECT_EQ(renderer.colourSequence(c.attributes), c.sgr) << c.start << " " << c.attributes;
  }
  const ScreenRenderer plain({7, false});
  for (const int attributes : {0x07, 0x0A, 0x1F, 0x70}) {
    EXPECT_EQ(plain.colourSequence(static_cast<std::uint16_t>(attributes)), "") << attributes;
  }
}

// The bright green results in a grey screen: with colours the greens and
// the terminal's own; without, no colour at all, only the reset that
// begins a full redraw.
TEST(ScreenRenderer, NoColourSendsNoColour) {
  Snapshot s = frame({"15 5 10  11 3.7", "               "});
  for (int c = 9; c < 15; ++c) setCell(s, c, 0, s.cells[static_cast<std::size_t>(c)].ch, 10);
  ScreenRenderer coloured;
  EXPECT_EQ(coloured.render(s, 20, 3),
            "\x1b[0m\x1b[H\x1b[2J\x1b[39;49m15 5 10  \x1b[92;49m11 3.7\x1b[2H\x1b[39;49m"
            "               \x1b[?25l");
  ScreenRenderer plain({7, false});
  // The blank second row is what the clear left, so it is not sent. With colours it was, because
  // its cells have to take the start-up colour.
  EXPECT_EQ(plain.render(s, 20, 3), "\x1b[0m\x1b[H\x1b[2J15 5 10  11 3.7\x1b[?25l");
  setCell(s, 0, 1, 'x', 10);
  EXPECT_EQ(plain.render(s, 20, 3), "\x1b[2Hx");
}

TEST(ScreenRenderer, CellBytesShowAsCodePage437) {
  ScreenRenderer renderer;
  // The length is given and the zero byte added apart, as a plain literal would end at a zero.
  // Bytes such as 0x0C must come out as the code page's glyphs, since sent raw they would control
  // the terminal; the zero shows as a space.
  const Snapshot s = frame({std::string("\x82\xB0\x0C\x01\x7F", 5) + std::string(1, '\0')});
  const std::string out = renderer.render(s, 6, 1);
  EXPECT_NE(out.find("\xC3\xA9\xE2\x96\x91\xE2\x99\x80\xE2\x98\xBA\xE2\x8C\x82 "),
            std::string::npos)
      << testing::PrintToString(out);
}

TEST(ScreenRenderer, ShrunkWindowLeavesBlankTerminal) {
  ScreenRenderer renderer;
  renderer.render(frame({"xxxxx", "xxxxx", "xxxxx"}), 5, 3);
  // The old x cells are erased to the end of each line and the third row as a whole. The reset
  // comes before the erase so that the blanks have no colour, and the next text then has to set
  // its colour again.
  EXPECT_EQ(renderer.render(frame({"yy", "yy"}), 5, 3),
            "\x1b[Hyy\x1b[0m\x1b[K\x1b[2H\x1b[39;49myy\x1b[0m\x1b[K\x1b[3H\x1b[K");
}

TEST(ScreenRenderer, WindowIsClippedToTheTerminal) {
  ScreenRenderer renderer;
  Snapshot s = frame(std::vector<std::string>(19, std::string(31, 'a')));
  s.cursor = {30, 18};
  s.cursorInfo.visible = kTrue;
  const std::string out = renderer.render(s, 24, 15);
  // No sequence used here contains an "a", so the count is that of the cells sent: 24 columns by
  // 15 rows, out of a window of 31 by 19.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'a'), 24 * 15);
  EXPECT_EQ(renderer.rowsDrawn(), 15);
  EXPECT_EQ(out.find("\x1b[16"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[?25l")) << "the cursor is off the terminal";
}

// A terminal shorter than the window shows the rows from `firstRow` on, with
// the cursor where its row is drawn; going back to row 0 shows the top.
TEST(ScreenRenderer, FirstRowPicksThePartOfTheWindowShown) {
  std::vector<std::string> rows;
  for (int r = 0; r < 19; ++r) rows.push_back(std::string(31, static_cast<char>('a' + r)));
  Snapshot s = frame(rows);
  s.cursor = {4, 12};
  s.cursorInfo.visible = kTrue;
  ScreenRenderer renderer;
  MiniTerminal terminal(31, 5);
  terminal.play(renderer.render(s, 31, 5, 10));
  // Row r of the window is filled with the letter 'a' + r, so the part from row 10 begins with
  // 'k'. The cursor's row 12 is drawn at 12 - 10 = 2.
  for (int r = 0; r < 5; ++r) EXPECT_EQ(terminal.at(0, r).ch, U'k' + r) << r;
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(terminal.row(), 2);
  EXPECT_EQ(terminal.column(), 4);
  EXPECT_EQ(renderer.rowsDrawn(), 5);
  // Same renderer and same terminal, so the new part is drawn over the old one and leftovers would
  // show.
  terminal.play(renderer.render(s, 31, 5, 0));
  EXPECT_EQ(terminal.at(30, 0).ch, U'a');
  EXPECT_EQ(terminal.at(30, 4).ch, U'e');
  EXPECT_FALSE(terminal.cursorVisible()) << "row 12 is not drawn";
}

TEST(ScreenRenderer, ResizeOrInvalidateRedrawsEverything) {
  ScreenRenderer renderer;
  const Snapshot s = frame({"ab"});
  renderer.render(s, 5, 3);
  // The frame is the same, but after a change of size what the terminal shows is no longer known,
  // so everything is sent again.
  EXPECT_TRUE(renderer.render(s, 6, 3).starts_with("\x1b[0m\x1b[H\x1b[2J"));
  EXPECT_EQ(renderer.render(s, 6, 3), "");
  renderer.invalidate();
  EXPECT_EQ(renderer.render(s, 6, 3), "\x1b[0m\x1b[H\x1b[2J\x1b[39;49mab\x1b[?25l");
}

TEST(ScreenRenderer, RestoreLeavesTheCursorBelowTheWindow) {
  ScreenRenderer renderer;
  EXPECT_EQ(renderer.restoreSequence(), "") << "nothing drawn, nothing to restore";
  renderer.render(frame(std::vector<std::string>(19, std::string(31, ' '))), 80, 24);
  // Nineteen rows were drawn, so the cursor goes to the last of them and the line break takes it
  // below, scrolling if that was the terminal's bottom row.
  EXPECT_EQ(renderer.restoreSequence(), "\x1b[0m\x1b[?25h\x1b[19;1H\r\n");
  char small[8];
  // A buffer too small for the whole sequence gives length 0, not part of a sequence.
  EXPECT_EQ(ScreenRenderer::formatRestoreSequence(small, sizeof small, 19), 0u);
}

// Random frames played back through a terminal: after every render the
// terminal shows exactly the frame, wherever the changes fell.
void playBackRandomChanges(ScreenRenderer renderer) {
  // A fixed seed, so that a failing round comes again on the next run.
  std::mt19937 random(1234);
  // Two columns and one row larger than the window, so that stray output beside or below it is
  // seen.
  MiniTerminal terminal(12, 6);
  Snapshot s = frame(std::vector<std::string>(5, std::string(10, ' ')));
  s.cursorInfo.visible = kTrue;
  for (int round = 0; round < 400; ++round) {
    const int changes = static_cast<int>(random() % 12);
    for (int k = 0; k < changes; ++k) {
      const auto ch = static_cast<std::uint8_t>(random() % 256);
      const auto attributes = static_cast<std::uint16_t>(random() % 3 == 0 ? random() % 256 : 7);
      setCell(s, static_cast<int>(random() % 10), static_cast<int>(random() % 5), ch, attributes);
    }
    // Columns run from 0 to 10, one past the window's last, to cover a cursor outside it, which
    // must be hidden.
    s.cursor = {static_cast<std::int16_t>(random() % 11), static_cast<std::int16_t>(random() % 5)};
    terminal.play(renderer.render(s, 12, 6));
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 12; ++c) {
        const MiniTerminal::Cell want =
            r < 5 && c < 10 ? expectedCell(renderer, s.cells[static_cast<std::size_t>(r * 10 + c)])
                            : MiniTerminal::Cell{};
        ASSERT_EQ(terminal.at(c, r), want) << "round " << round << " cell " << c << "," << r;
      }
    }
    const bool cursorInWindow = s.cursor.x < 10;
    ASSERT_EQ(terminal.cursorVisible(), cursorInWindow);
    // A hidden cursor may be left anywhere, so its place is compared just while it shows.
    if (cursorInWindow) {
      ASSERT_EQ(terminal.row(), s.cursor.y);
      ASSERT_EQ(terminal.column(), s.cursor.x);
    }
  }
}

TEST(ScreenRenderer, PlaysBackToTheFrameAfterRandomChanges) {
  for (const bool colours : {true, false}) {
    SCOPED_TRACE(colours ? "colours" : "no colours");
    playBackRandomChanges(ScreenRenderer({7, colours}));
  }
}
}  // namespace
}  // namespace pelm::platform
