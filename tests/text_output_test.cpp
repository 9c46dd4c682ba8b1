// Text on the 31 x 19 screen: the character rules, wrap, the view scroll and
// its deferral, line breaks, columns, colours, the console slot, and plain
// bytes when output is not a console. The screen is painted with '.' before
// each test, so a '.' in a picture is a cell nothing wrote.
#include "console/text_output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/screen_geometry.hpp"
#include "files/file_table.hpp"
#include "platform/model/model_console.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm::console {
namespace {

using platform::ModelConfig;
using test_support::attributeRun;
using test_support::bufferRowsAre;
using test_support::cursorAt;
using test_support::screenIs;
using test_support::screenRowsAre;

constexpr int kCols = 31;
constexpr int kRows = 19;

// A row as the picture shows it: the text, then untouched cells.
std::string row(const std::string& text) {
  return text + std::string(static_cast<std::size_t>(kCols) - text.size(), '.');
}
std::vector<std::string> untouched(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), row(""));
}

// Remembers what the screen showed when each beep sounded.
class ListeningConsole : public platform::ModelConsole {
 public:
  using ModelConsole::ModelConsole;
  std::vector<std::string> rowAtBeep;
  platform::Bool Beep(std::uint32_t frequency, std::uint32_t milliseconds) override {
    rowAtBeep.push_back(screenRow(getCursorRow()));
    return ModelConsole::Beep(frequency, milliseconds);
  }
};

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { open(ModelConfig{}); }
  void TearDown() override {
    resetScreenState();
    resetTextState();
    files::resetFileTable();
    platform::install(nullptr);
  }
  // A console showing `config`, sized to 31 x 19 and painted with '.'.
  void open(const ModelConfig& config) {
    TearDown();
    model_ = std::make_unique<ListeningConsole>(config);
    platform::install(model_.get());
    setScreenSize(kCols, kRows);
    test_support::paintBuffer(*model_, [](int, int) { return std::uint8_t{'.'}; });
  }
  // Paints screen row r (1-based) with the letter 'a' + r - 1.
  void letterRows() {
    test_support::paintBuffer(*model_,
                              [](int, int r) { return static_cast<std::uint8_t>('a' + r); });
  }
  ListeningConsole& model() { return *model_; }

 private:
  std::unique_ptr<ListeningConsole> model_;
};

TEST_F(TextOutputTest, BannerLineLeavesTheLastColumnAlone) {
  writeText(0, "Correct Pelm ground parameters", EndAction::LineBreak);
  EXPECT_TRUE(cursorAt(model(), 2, 1));
  std::vector<std::string> expected{row("Correct Pelm ground parameters")};
  for (const std::string& r : untouched(kRows - 1)) expected.push_back(r);
  EXPECT_TRUE(screenIs(model(), expected));
}

TEST_F(TextOutputTest, FullRowWrapsToTheNextRowAndTheBreakMovesOnce) {
  const std::string full(kCols, 'w');
  moveCursor(5, 1, CursorVisibility::Keep);
  writeText(0, full, EndAction::None);
  EXPECT_TRUE(cursorAt(model(), 6, 1));
  EXPECT_FALSE(screenState().scrollPending);
  writeNewline(0, EndAction::LineBreak);
  EXPECT_TRUE(cursorAt(model(), 7, 1));
  EXPECT_TRUE(screenRowsAre(model(), 4, {row(""), full, row(""), row("")}));
}

TEST_F(TextOutputTest, FullBottomRowDefersItsScrollToTheNextWrite) {
  letterRows();
  const std::string full(kCols, 'z');
  moveCursor(kRows, 1, CursorVisibility::Keep);
  writeText(0, full, EndAction::None);
  EXPECT_TRUE(cursorAt(model(), 19, 31));
  EXPECT_TRUE(screenState().scrollPending);
  EXPECT_TRUE(screenRowsAre(model(), 1, {std::string(kCols, 'a')}));  // nothing scrolled yet
  EXPECT_EQ(model().callCount("ScrollConsoleScreenBufferA"), 0u);

  // The pending scroll and the line break's own: the text ends on row 17.
  writeNewline(0, EndAction::LineBreak);
  EXPECT_TRUE(cursorAt(model(), 19, 1));
  EXPECT_FALSE(screenState().scrollPending);
  EXPECT_TRUE(screenRowsAre(model(), 1, {std::string(kCols, 'c')}));
  EXPECT_TRUE(screenRowsAre(model(), 16, {std::string(kCols, 'r'), full, "", ""}));
}

TEST_F(TextOutputTest, LineBreakOnTheBottomRowScrollsOneRowInTheCurrentAttribute) {
  letterRows();
  setColour(14, 1, 0);
  moveCursor(kRows, 4, CursorVisibility::Keep);
  writeNewline(0, EndAction::LineBreak);
  std::vector<std::string> expected;
  for (int r = 1; r < kRows; ++r)
    expected.push_back(std::string(kCols, static_cast<char>('a' + r)));
  expected.push_back("");
  EXPECT_TRUE(screenIs(model(), expected));
  EXPECT_TRUE(attributeRun(model(), kRows, 1, kCols, 0x1E));
  EXPECT_TRUE(cursorAt(model(), kRows, 1));
}

TEST_F(TextOutputTest, TabFillsToTheNextMultipleOfEight) {
  struct Case {
    int column;
    std::vector<std::string> rows;  // rows 3 and 4 afterwards
    int cursorRow;
    int cursorColumn;
  };
  const Case cases[] = {
      {1, {row("        "), row("")}, 3, 9},
      {3, {row("..      "), row("")}, 3, 9},
      {9, {row("........        "), row("")}, 3, 17},
      {25, {row("........................       "), row(" ")}, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tab at column " + std::to_string(c.column));
    open(ModelConfig{});
    moveCursor(3, c.column, CursorVisibility::Keep);
    writeConsoleText("\t");
    EXPECT_TRUE(screenRowsAre(model(), 3, c.rows));
    EXPECT_TRUE(cursorAt(model(), c.cursorRow, c.cursorColumn));
  }
}

TEST_F(TextOutputTest, BackspaceAndCarriageReturnOnlyMove) {
  moveCursor(2, 1, CursorVisibility::Keep);
  writeConsoleText("\b");
  EXPECT_TRUE(cursorAt(model(), 2, 1));
  writeConsoleText("abc\b");
  EXPECT_TRUE(cursorAt(model(), 2, 3));
  EXPECT_TRUE(screenRowsAre(model(), 2, {row("abc")}));  // nothing erased
  writeConsoleText("\rx");
  EXPECT_TRUE(screenRowsAre(model(), 2, {row("xbc")}));
  EXPECT_TRUE(cursorAt(model(), 2, 2));
}

TEST_F(TextOutputTest, BellSoundsBeforeTheTextOfTheSameCallIsShown) {
  moveCursor(4, 1, CursorVisibility::Keep);
  writeConsoleText("ab\a");
  ASSERT_EQ(model().rowAtBeep.size(), 1u);
  EXPECT_EQ(model().rowAtBeep[0], row(""));
  EXPECT_TRUE(screenRowsAre(model(), 4, {row("ab")}));
  EXPECT_TRUE(cursorAt(model(), 4, 3));
  ASSERT_EQ(model().beeps().size(), 1u);
  EXPECT_EQ(model().beeps()[0].frequency, 1000u);
  EXPECT_EQ(model().beeps()[0].milliseconds, 250u);
}

TEST_F(TextOutputTest, OtherControlBytesAreCells) {
  const std::uint8_t bytes[] = {'a', 12, 0, 27, 0xE9};
  writeConsoleText(bytes, 5, 0);
  EXPECT_TRUE(screenRowsAre(model(), 1, {row(std::string("a\f\0\x1b\xe9", 5))}));
  EXPECT_TRUE(cursorAt(model(), 1, 6));
}

TEST_F(TextOutputTest, LongTextWrapsAndScrollsRowByRow) {
  // 1100 characters from row 1: 35 full rows and 15 more, so the screen
  // shows rows 18 to 36 of the text and the cursor stands behind it.
  std::string text;
  for (int i = 0; i < 1100; ++i) text.push_back(static_cast<char>('a' + i % 26));
  writeText(0, text, EndAction::None);
  std::vector<std::string> expected;
  for (int r = 17; r < 36; ++r) {
    std::string line =
        text.substr(static_cast<std::size_t>(r * kCols), static_cast<std::size_t>(kCols));
    expected.push_back(line);  // the last row scrolled in blank
  }
  EXPECT_TRUE(screenIs(model(), expected));
  EXPECT_TRUE(cursorAt(model(), 19, 16));
}

TEST_F(TextOutputTest, OneRowIsOneCellWriteAndOneCursorPlacement) {
  moveCursor(3, 1, CursorVisibility::Keep);
  model().resetCallCounts();
  writeText(0, std::string(kCols, 'q'), EndAction::None);
  EXPECT_EQ(model().callCount("WriteConsoleOutputA"), 1u);
  EXPECT_EQ(model().callCount("GetConsoleScreenBufferInfo"), 1u);
  EXPECT_EQ(model().callCount("SetConsoleCursorPosition"), 1u);
  // A text over three rows: one write per row piece.
  model().resetCallCounts();
  moveCursor(8, 20, CursorVisibility::Keep);
  model().resetCallCounts();
  writeConsoleText(std::string(12 + kCols + 5, 'r'));
  EXPECT_EQ(model().callCount("WriteConsoleOutputA"), 3u);
  EXPECT_EQ(model().callCount("SetConsoleCursorPosition"), 1u);
}

TEST_F(TextOutputTest, DeepScrollsBlankEveryRowTheyLeave) {
  struct Case {
    int lineFeeds;
    char topRow;    // the letter row 1 shows afterwards
    int rowsMoved;  // rows that still show letters
  };
  for (const Case c : {Case{12, 'm', 7}, Case{18, 's', 1}, Case{19, 0, 0}, Case{25, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.lineFeeds) + " line feeds on the bottom row");
    open(ModelConfig{});
    letterRows();
    moveCursor(kRows, 1, CursorVisibility::Keep);
    writeConsoleText(std::string(static_cast<std::size_t>(c.lineFeeds), '\n'));
    std::vector<std::string> expected;
    for (int r = 0; r < c.rowsMoved; ++r) {
      expected.push_back(std::string(kCols, static_cast<char>(c.topRow + r)));
    }
    EXPECT_TRUE(screenIs(model(), expected));
    EXPECT_TRUE(cursorAt(model(), kRows, 1));
  }
}

TEST_F(TextOutputTest, DisplayTooSmallMovesTheViewDownBeforeScrolling) {
  ModelConfig config;
  config.window = {0, 0, 79, 14};
  config.largestWindow = {80, 15};
  open(config);
  auto lines = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "L" + std::to_string(100 + i).substr(1) + "\r\n";
    return text;
  };
  writeText(0, lines(1, 14), EndAction::None);
  EXPECT_EQ(model().window().top, 0);
  EXPECT_TRUE(cursorAt(model(), 15, 1));
  // The next line break finds buffer rows below the view: the view moves.
  writeText(0, lines(15, 15), EndAction::None);
  EXPECT_EQ(model().window().top, 1);
  EXPECT_TRUE(bufferRowsAre(model(), 0, {row("L01")}));
  EXPECT_EQ(model().callCount("ScrollConsoleScreenBufferA"), 0u);
  // Moving the view blanks nothing: the row below shows what it held.
  EXPECT_TRUE(screenRowsAre(model(), 14, {row("L15"), row("")}));
  // Once the buffer's last row is shown, the contents scroll.
  writeText(0, lines(16, 20), EndAction::None);
  EXPECT_EQ(model().window(), (platform::SmallRect{0, 4, 30, 18}));
  EXPECT_TRUE(bufferRowsAre(model(), 0, {row("L03")}));
  EXPECT_TRUE(screenRowsAre(model(), 1, {row("L07")}));
  EXPECT_TRUE(screenRowsAre(model(), 14, {"L20", ""}));
  EXPECT_TRUE(cursorAt(model(), 15, 1));
}

// A screen shorter than the buffer: once text has moved the window down, the
// screen's rows are the window's, so the cursor's row is a row of the view
// that moveCursor takes.
TEST_F(TextOutputTest, ScreenRowsFollowTheWindowTheTextMoved) {
  ModelConfig config;
  config.window = {0, 0, 79, 14};
  config.largestWindow = {80, 15};
  open(config);
  for (int i = 0; i < 16; ++i) writeNewline(0, EndAction::LineBreak);
  ASSERT_EQ(model().window().top, 2);
  EXPECT_EQ(getCursorRow(), 15);
  moveCursor(15, 3, CursorVisibility::Keep);
  EXPECT_EQ(model().cursorPosition(), (platform::Coord{2, 16}));
  writeConsoleText("ab", 0);
  EXPECT_TRUE(bufferRowsAre(model(), 16, {row("..ab")}));
}

// A cursor that stands below the view when a write begins (the console moved
// it there) is no pending scroll: the view scrolls to it at once. Only the
// characters of the write itself filling the bottom-right cell defer.
TEST_F(TextOutputTest, CursorBelowTheViewScrollsRatherThanDefers) {
  ModelConfig config;
  config.window = {0, 0, 79, 14};
  config.largestWindow = {80, 15};
  open(config);
  model().SetConsoleCursorPosition(getConsoleHandle(false), {0, 15});
  writeConsoleText(nullptr, 0, kResolvePending);
  EXPECT_FALSE(screenState().scrollPending);
  EXPECT_EQ(model().window().top, 1);
  EXPECT_EQ(model().cursorPosition(), (platform::Coord{0, 15}));
  writeConsoleText("16 1 1", 0);
  EXPECT_TRUE(bufferRowsAre(model(), 14, {row(""), row("16 1 1")}));
  writeConsoleText(std::string(25, 'x'), 0);
  EXPECT_TRUE(screenState().scrollPending);
  EXPECT_EQ(model().cursorPosition(), (platform::Coord{30, 15}));
}

TEST_F(TextOutputTest, MoveToColumnMovesOnlyTheCursor) {
  struct Case {
    int from;    // cursor column on row 6 before
    int column;  // asked for
    int row;     // cursor afterwards
    int col;
  };
  const Case cases[] = {
      {12, 16, 6, 16}, {16, 16, 6, 16}, {20, 16, 7, 16}, {1, 40, 6, 9}, {9, 40, 6, 9},
      {10, 40, 7, 9},  {1, 62, 7, 1},   {31, 62, 7, 1},  {5, 0, 7, 1},  {5, -4, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from column " + std::to_string(c.from) + " to " + std::to_string(c.column));
    open(ModelConfig{});
    moveCursor(6, c.from, CursorVisibility::Keep);
    moveToColumn(0, c.column);
    EXPECT_TRUE(cursorAt(model(), c.row, c.col));
    EXPECT_TRUE(screenIs(model(), untouched(kRows)));
  }
}

TEST_F(TextOutputTest, MoveToColumnCarriesOutAPendingScrollFirst) {
  letterRows();
  moveCursor(kRows, 1, CursorVisibility::Keep);
  writeConsoleText(std::string(kCols, 'z'));
  moveToColumn(0, 16);
  EXPECT_TRUE(cursorAt(model(), kRows, 16));
  EXPECT_TRUE(screenRowsAre(model(), 18, {std::string(kCols, 'z'), ""}));
}

TEST_F(TextOutputTest, ColoursReplaceTheConsoleAttributeAndReturnThePreviousPair) {
  ModelConfig config;
  config.attributes = 0x1F;  // white on blue before the program
  open(config);
  writeText(0, "ab", EndAction::None);
  EXPECT_TRUE(attributeRun(model(), 1, 1, 2, 0x1F));
  EXPECT_EQ(setColour(10, 0, 2), 7);
  EXPECT_EQ(model().textAttribute(), 10);  // black background, not blue
  writeText(0, "cd", EndAction::None);
  EXPECT_EQ(setColour(7, 0, 2), 10);
  writeText(0, "e", EndAction::None);
  EXPECT_TRUE(attributeRun(model(), 1, 1, 2, 0x1F));
  EXPECT_TRUE(attributeRun(model(), 1, 3, 2, 10));
  EXPECT_TRUE(attributeRun(model(), 1, 5, 1, 7));
  // Keep bit 0 keeps the foreground; colours take their low four bits.
  EXPECT_EQ(setColour(3, 0x25, 1), 7);
  EXPECT_EQ(setColour(0, 0, 3), 7 + 65536 * 5);
  EXPECT_EQ(model().textAttribute(), 0x57);
}

TEST_F(TextOutputTest, EmptyTextWritesNothingAndKeepsAPendingScroll) {
  moveCursor(kRows, 1, CursorVisibility::Keep);
  writeConsoleText(std::string(kCols, 'z'));
  model().resetCallCounts();
  writeText(0, "", EndAction::None);
  writeConsoleText("", 0);
  EXPECT_EQ(model().callCount("WriteConsoleOutputA"), 0u);
  EXPECT_TRUE(screenState().scrollPending);
  EXPECT_TRUE(cursorAt(model(), kRows, kCols));
  writeConsoleText("", kResolvePending);
  EXPECT_FALSE(screenState().scrollPending);
  EXPECT_TRUE(cursorAt(model(), kRows, 1));
  EXPECT_TRUE(screenRowsAre(model(), 18, {std::string(kCols, 'z'), ""}));
}

TEST_F(TextOutputTest, ConsoleSlotIsFilledOnFirstUseAndTracksTheColumn) {
  const files::FileSlot& slot = files::consoleSlot();
  EXPECT_TRUE(slot.isOpen());  // the size change filled it
  EXPECT_EQ(slot.mode, 4);
  EXPECT_EQ(slot.kind, files::kKindFile);
  EXPECT_EQ(slot.access, files::FileAccess::ReadWrite);
  EXPECT_EQ(slot.width, 31u);
  EXPECT_EQ(slot.column, 0u);
  EXPECT_EQ(slot.ops, &consoleFileOps());
  EXPECT_EQ(slot.ops->readBytes, nullptr);
  writeText(0, "abc", EndAction::None);
  EXPECT_EQ(slot.column, 3u);
  writeText(0, "de", EndAction::LineBreak);
  EXPECT_EQ(slot.column, 0u);
  // Bytes written to number 0 through the file table reach the screen.
  EXPECT_EQ(files::writeBytesAt(0, 0, "xyz", 3), ErrorCode::Success);
  EXPECT_TRUE(screenRowsAre(model(), 2, {row("xyz")}));
}

class RedirectedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ModelConfig config;
    config.inputIsConsole = false;  // no console at all: keys would bring its screen
    config.outputIsConsole = false;
    model_ = std::make_unique<platform::ModelConsole>(config);
    platform::install(model_.get());
    setScreenSize(kCols, kRows);
  }
  void TearDown() override {
    resetScreenState();
    resetTextState();
    files::resetFileTable();
    platform::install(nullptr);
  }
  std::unique_ptr<platform::ModelConsole> model_;
};

TEST_F(RedirectedOutput, BytesGoOutUnchanged) {
  writeText(0, "Correct\tPelm\a\b", EndAction::LineBreak);
  writeText(0, "", EndAction::LineBreak);
  moveToColumn(0, 16);
  setColour(10, 0, 2);
  writeText(0, std::string(40, 'x'), EndAction::None);
  EXPECT_EQ(model_->standardOutput(), "Correct\tPelm\a\b\r\n\r\n" + std::string(40, 'x'));
  EXPECT_TRUE(model_->beeps().empty());
  EXPECT_EQ(model_->callCount("WriteConsoleOutputA"), 0u);
}

}  // namespace
}  // namespace pelm::console
