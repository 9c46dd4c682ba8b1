/*
 * Checks which window row a terminal too short for the whole window shows first. Each case builds
 * a frame with some text and a cursor, and passes it to firstRowShown() with the terminal's height
 * and the first row shown before.
 */
#include "platform/posix/rows_shown.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelm::platform {
namespace {

// A 31 x 19 window whose rows hold `text` (row, text), the cursor at
// (column, row) of the window.
ModelConsole::Snapshot frameOf(const std::vector<std::pair<int, std::string>>& text, int column,
                               int row) {
  ModelConsole::Snapshot frame;
  frame.bufferSize = {31, 19};
  frame.window = {0, 0, 30, 18};
  frame.cursor = {static_cast<std::int16_t>(column), static_cast<std::int16_t>(row)};
  frame.cells.assign(31 * 19, CharInfo{' ', 7});
  // Rows lie one after another, 31 cells each, so a line must fit in 31 characters or it would run
  // on into the next row.
  for (const auto& [r, line] : text) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      frame.cells[static_cast<std::size_t>(r) * 31 + i].ch = static_cast<std::uint8_t>(line[i]);
    }
  }
  return frame;
}

struct Case {
  const char* what;
  ModelConsole::Snapshot frame;
  int terminalRows;
  int previous;
  int expected;
};

TEST(RowsShown, ShowTheCursorsRowsAndOnOneRowTheLastEntryUntilAKey) {
  const std::vector<std::pair<int, std::string>> entries = {{9, "15 5 10        11 3.7"},
                                                            {10, "4 1 1          0.19 0.05"}};
  // With 8 rows and the cursor on row 15 the part starts at 15 - 8 + 1 = 8. If it started at 10
  // before, it covers rows 10 to 17 and stays. On one row, a cursor at column 0 shows the row
  // above if that has text.
  const Case cases[] = {
      {"tall enough: the whole window", frameOf(entries, 0, 11), 19, 4, 0},
      {"shrunk: the rows up to the cursor", frameOf(entries, 1, 15), 8, 0, 8},
      {"the part stays while it holds the cursor", frameOf(entries, 1, 15), 8, 10, 10},
      {"the cursor above the part: from its row", frameOf(entries, 1, 3), 8, 10, 3},
      {"one row after an entry: the entry", frameOf(entries, 0, 11), 1, 11, 10},
      {"one row, a key typed: its row",
       frameOf({{10, "4 1 1          0.19 0.05"}, {11, "7"}}, 1, 11), 1, 10, 11},
      {"one row, nothing above: the cursor's row", frameOf({}, 0, 11), 1, 0, 11},
      {"one row, an empty row above: the cursor's row", frameOf(entries, 0, 12), 1, 0, 12},
      {"one row, at the top", frameOf(entries, 0, 0), 1, 5, 0},
      {"one row, the cursor on the entry's own row", frameOf(entries, 5, 10), 1, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstRowShown(c.frame, c.terminalRows, c.previous), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace pelm::platform
