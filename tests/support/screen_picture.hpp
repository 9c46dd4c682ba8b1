// Picture tests for the console screen: a screen is its rows as strings (as
// the user sees them, from the window's top row), the colours of the cells
// that matter, and the cursor. Rows and columns here are 1-based screen
// coordinates, as the console layer uses them. Every screen test states its
// screens with these.
//
// A whole picture, the rows not listed being blank:
//
//   EXPECT_TRUE(screenShows(model, picture(4, 1, {{1, "Correct Pelm ground parameters"},
//                                                 {3, "1 2 3          0.97 0.48"}},
//                                          {{3, 16, 9, 10}})));  // 9 cells bright green
//
// or parts of one:
//
//   expectScreen(model, {"Correct Pelm ground parameters",
//                        "",
//                        "1 2 3          0.97 0.48"});   // later rows blank
//   EXPECT_TRUE(screenRowsAre(model, 3, {"1 2 3          0.97 0.48"}));  // only row 3
//   EXPECT_TRUE(attributeRun(model, 3, 16, 9, 10));      // bright green
//   EXPECT_TRUE(cursorAt(model, 4, 1));
//
// A row shorter than the screen is padded with spaces; a failure prints the
// whole screen in a frame, with the cursor marked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/model/model_console.hpp"

namespace pelm::test_support {

// `length` cells from (row, column) that carry `attribute`.
struct ColourRun {
  int row = 0;
  int column = 0;
  int length = 0;
  std::uint16_t attribute = 0;
};

// A screen as a test expects it.
struct Picture {
  int cursorRow = 0;
  int cursorColumn = 0;
  std::vector<std::pair<int, std::string>> rows;  // (row, text); rows not listed are blank
  std::vector<ColourRun> colours;                 // the cells whose colour matters
  bool cursorShown = true;
};

// The picture with the cursor at (cursorRow, cursorColumn), shown.
Picture picture(int cursorRow, int cursorColumn, std::vector<std::pair<int, std::string>> rows = {},
                std::vector<ColourRun> colours = {});

// The screen shows `expected`: every row (padded with spaces), the colour
// runs, the cursor's cell and whether it shows.
::testing::AssertionResult screenShows(const platform::ModelConsole& model,
                                       const Picture& expected);

// The window's rows, full buffer width.
std::vector<std::string> screenRows(const platform::ModelConsole& model);

// The screen drawn in a frame, with the cursor cell shown as '_' over the
// cell when `markCursor` (for failure messages).
std::string drawScreen(const platform::ModelConsole& model, bool markCursor = true);

// Every screen row equals the expected one (padded with spaces); rows past
// the list are expected blank.
::testing::AssertionResult screenIs(const platform::ModelConsole& model,
                                    const std::vector<std::string>& rows);
// Only the listed rows, from `firstRow` on, are compared.
::testing::AssertionResult screenRowsAre(const platform::ModelConsole& model, int firstRow,
                                         const std::vector<std::string>& rows);

// The buffer rows from `firstBufferRow` (0-based, counted from the buffer's
// top, whatever the window shows) equal the expected ones, padded with
// spaces.
::testing::AssertionResult bufferRowsAre(const platform::ModelConsole& model, int firstBufferRow,
                                         const std::vector<std::string>& rows);

// `length` cells from (row, column) all carry `attribute`.
::testing::AssertionResult attributeRun(const platform::ModelConsole& model, int row, int column,
                                        int length, std::uint16_t attribute);
// The attributes of `length` cells from (row, column).
std::vector<std::uint16_t> attributesAt(const platform::ModelConsole& model, int row, int column,
                                        int length);

// The cursor stands at (row, column) of the screen.
::testing::AssertionResult cursorAt(const platform::ModelConsole& model, int row, int column);

// Fills every buffer cell with paint(column, row) (0-based buffer cells): a
// screen that was there before the program started.
void paintBuffer(platform::ModelConsole& model,
                 const std::function<std::uint8_t(int column, int row)>& paint,
                 std::uint16_t attribute = 7);

// Shorthands that report through EXPECT_TRUE (the failure names this file;
// the message shows the screen). Use EXPECT_TRUE(screenIs(...)) where the
// failing line matters.
void expectScreen(const platform::ModelConsole& model, const std::vector<std::string>& rows);
void expectCursor(const platform::ModelConsole& model, int row, int column);

}  // namespace pelm::test_support
