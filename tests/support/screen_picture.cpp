/*
 * Compares a model console's screen with what a test expects and describes the differences in
 * text. The helpers for rows, colours and the cursor each return a problem string that is empty on
 * a match; the checks pass one or several joined strings to resultOf, which turns them into a
 * gtest result and appends a drawing of the screen on failure. Screen positions are 1-based from
 * the window's top row, while the model's cells are 0-based from the buffer's top, so the helpers
 * convert between the two.
 */
#include "tests/support/screen_picture.hpp"

#include <algorithm>
#include <sstream>

namespace pelm::test_support {
namespace {

using platform::ModelConsole;

// The cursor in screen coordinates: 1-based, rows counted from the window top.
void screenCursor(const ModelConsole& model, int* row, int* column) {
  // The model's cursor is a 0-based buffer position: with the window top at 20, buffer row 30 is
  // screen row 11. Only rows are shifted by the window; columns count from the buffer's left edge.
  const platform::Coord cursor = model.cursorPosition();
  *row = cursor.y - model.window().top + 1;
  *column = cursor.x + 1;
}

// Replaces each unprintable byte with a single character, so a row keeps its width and the frame
// in drawScreen stays aligned.
std::string printable(const std::string& row) {
  std::string shown = row;
  for (char& ch : shown) {
    // Where char is signed, bytes from 128 up would otherwise compare as negative.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte >= 127) ch = '?';
  }
  return shown;
}

// Unlike printable, this keeps the value of an unprintable byte visible: 0xDB becomes \xdb. The
// conversion to int makes the stream write a number and not a character.
std::string quoted(const std::string& row) {
  std::ostringstream out;
  out << '"';
  for (char ch : row) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte >= 127) {
      out << "\\x" << std::hex << int{byte} << std::dec;
    } else {
      out << ch;
    }
  }
  out << '"';
  return out.str();
}

// What differs between `actual` (rows numbered from `firstNumber`) and the
// expected rows from `firstRow`; empty when nothing does.
std::string rowProblems(const std::vector<std::string>& actual, int firstNumber, int firstRow,
                        const std::vector<std::string>& rows) {
  std::ostringstream problems;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = firstRow + static_cast<int>(i);
    // firstNumber is the number of actual[0]: 1 for screen rows, 0 for buffer rows. Screen row 3
    // is therefore index 2, and buffer row 3 is index 3.
    const int index = row - firstNumber;
    if (index < 0 || index >= static_cast<int>(actual.size())) {
      problems << "row " << row << " is not on the screen\n";
      continue;
    }
    const std::string& shown = actual[static_cast<std::size_t>(index)];
    std::string expected = rows[i];
    // Checked before the resize below, which would cut the extra text off and could let a too wide
    // expectation pass.
    if (expected.size() > shown.size()) {
      problems << "row " << row << " expected " << quoted(expected) << " is wider than the screen ("
               << shown.size() << " columns)\n";
      continue;
    }
    expected.resize(shown.size(), ' ');
    if (shown != expected) {
      // The second line is indented by the length of "row N: ", so both quoted rows start in the
      // same column; for row 12 that is 2 + 6 = 8 spaces.
      problems << "row " << row << ": expected " << quoted(expected) << "\n"
               << std::string(std::to_string(row).size() + 6, ' ') << "shown    " << quoted(shown)
               << "\n";
    }
  }
  return problems.str();
}

std::string colourProblems(const ModelConsole& model, const ColourRun& run) {
  const std::vector<std::uint16_t> found = attributesAt(model, run.row, run.column, run.length);
  std::ostringstream problems;
  // Reports each differing cell by its own column, so a run that is off by one shows exactly which
  // end is wrong.
  for (int i = 0; i < run.length; ++i) {
    if (found[static_cast<std::size_t>(i)] != run.attribute) {
      problems << "row " << run.row << ", column " << run.column + i << ": attribute "
               << found[static_cast<std::size_t>(i)] << ", expected " << run.attribute << "\n";
    }
  }
  return problems.str();
}

std::string cursorProblems(const ModelConsole& model, int row, int column) {
  int cursorRow = 0;
  int cursorColumn = 0;
  screenCursor(model, &cursorRow, &cursorColumn);
  if (cursorRow == row && cursorColumn == column) return "";
  std::ostringstream problem;
  problem << "cursor at row " << cursorRow << ", column " << cursorColumn << ", expected row "
          << row << ", column " << column << "\n";
  return problem.str();
}

::testing::AssertionResult resultOf(const ModelConsole& model, const std::string& problems) {
  // An empty string means success, so a helper must put text in it for every mismatch. The screen
  // is drawn only on failure.
  if (problems.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << problems << drawScreen(model);
}

}  // namespace

// The cursor is expected visible; a test for a hidden one clears cursorShown on the returned
// Picture.
Picture picture(int cursorRow, int cursorColumn, std::vector<std::pair<int, std::string>> rows,
                std::vector<ColourRun> colours) {
  return Picture{cursorRow, cursorColumn, std::move(rows), std::move(colours), true};
}

::testing::AssertionResult screenShows(const ModelConsole& model, const Picture& expected) {
  const std::vector<std::string> actual = model.screenRows();
  // Each row starts as an empty string, which rowProblems pads to a blank row, so rows the picture
  // leaves out are compared too.
  std::vector<std::string> all(actual.size());
  std::string problems;
  for (const auto& [row, text] : expected.rows) {
    if (row < 1 || row > static_cast<int>(all.size())) {
      problems += "row " + std::to_string(row) + " is not on the screen\n";
    } else {
      // If a row is listed twice, the later text replaces the earlier one.
      all[static_cast<std::size_t>(row - 1)] = text;
    }
  }
  // Problems accumulate from here on, so one failure reports rows, colours and cursor together.
  problems += rowProblems(actual, 1, 1, all);
  for (const ColourRun& run : expected.colours) problems += colourProblems(model, run);
  problems += cursorProblems(model, expected.cursorRow, expected.cursorColumn);
  const bool shown = model.cursorInfo().visible != platform::kFalse;
  if (shown != expected.cursorShown) {
    problems += expected.cursorShown ? "cursor hidden, expected shown\n"
                                     : "cursor shown, expected hidden\n";
  }
  return resultOf(model, problems);
}

std::vector<std::string> screenRows(const ModelConsole& model) { return model.screenRows(); }

std::string drawScreen(const ModelConsole& model, bool markCursor) {
  const std::vector<std::string> rows = model.screenRows();
  const std::size_t width = rows.empty() ? 0 : rows.front().size();
  int cursorRow = 0;
  int cursorColumn = 0;
  screenCursor(model, &cursorRow, &cursorColumn);
  std::ostringstream out;
  out << "    +" << std::string(width, '-') << "+\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    out << (markCursor && row == cursorRow ? ">" : " ");
    out << (row < 10 ? " " : "") << row << " |" << printable(rows[i]) << "|\n";
  }
  out << "    +" << std::string(width, '-') << "+\n";
  if (markCursor) {
    // Four spaces plus the 1-based column put the caret under its cell, since five characters
    // precede the first cell of a row numbered below 100. The max keeps a negative column from
    // becoming a huge unsigned count.
    out << "    " << std::string(static_cast<std::size_t>(std::max(cursorColumn, 0)), ' ')
        << "^ cursor at row " << cursorRow << ", column " << cursorColumn
        << (model.cursorInfo().visible ? "" : " (hidden)") << "\n";
  }
  return out.str();
}

::testing::AssertionResult screenRowsAre(const ModelConsole& model, int firstRow,
                                         const std::vector<std::string>& rows) {
  return resultOf(model, rowProblems(model.screenRows(), 1, firstRow, rows));
}

::testing::AssertionResult bufferRowsAre(const ModelConsole& model, int firstBufferRow,
                                         const std::vector<std::string>& rows) {
  std::vector<std::string> buffer;
  // Reads the whole buffer, including rows outside the window, so the index equals the buffer row
  // number.
  for (int row = 0; row < model.bufferSize().y; ++row) buffer.push_back(model.bufferRow(row));
  return resultOf(model, rowProblems(buffer, 0, firstBufferRow, rows));
}

::testing::AssertionResult screenIs(const ModelConsole& model,
                                    const std::vector<std::string>& rows) {
  const std::size_t height = model.screenRows().size();
  // Must come before the resize below, which would silently drop expected rows beyond the screen's
  // height.
  if (rows.size() > height) {
    return ::testing::AssertionFailure()
           << rows.size() << " rows expected on a screen of " << height << " rows\n"
           << drawScreen(model);
  }
  std::vector<std::string> all = rows;
  all.resize(height);
  return screenRowsAre(model, 1, all);
}

std::vector<std::uint16_t> attributesAt(const ModelConsole& model, int row, int column,
                                        int length) {
  // Reverses the shift in screenCursor: with the window top at 20, screen row 3 is buffer row 22.
  const int bufferRow = model.window().top + row - 1;
  std::vector<std::uint16_t> found;
  for (int i = 0; i < length; ++i) {
    found.push_back(model.cell(column - 1 + i, bufferRow).attributes);
  }
  return found;
}

::testing::AssertionResult attributeRun(const ModelConsole& model, int row, int column, int length,
                                        std::uint16_t attribute) {
  return resultOf(model, colourProblems(model, {row, column, length, attribute}));
}

::testing::AssertionResult cursorAt(const ModelConsole& model, int row, int column) {
  return resultOf(model, cursorProblems(model, row, column));
}

void paintBuffer(ModelConsole& model, const std::function<std::uint8_t(int, int)>& paint,
                 std::uint16_t attribute) {
  const platform::Coord size = model.bufferSize();
  for (int row = 0; row < size.y; ++row) {
    for (int column = 0; column < size.x; ++column) {
      // Sets character and attribute together, in rows outside the window as well, so nothing of
      // the earlier buffer contents remains.
      model.setCell(column, row, {paint(column, row), attribute});
    }
  }
}

void expectScreen(const ModelConsole& model, const std::vector<std::string>& rows) {
  EXPECT_TRUE(screenIs(model, rows));
}

void expectCursor(const ModelConsole& model, int row, int column) {
  EXPECT_TRUE(cursorAt(model, row, column));
}

}  // namespace pelm::test_support
