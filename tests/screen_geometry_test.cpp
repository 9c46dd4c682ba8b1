// The console screen: handles, the one-time size change with its window
// steps, the frozen geometry, the view range, conversions and cursor moves.
#include "console/screen_geometry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/text_output.hpp"
#include "files/file_table.hpp"
#include "platform/model/model_console.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm::console {
namespace {

using platform::Coord;
using platform::ModelConfig;
using platform::SmallRect;
using test_support::bufferRowsAre;
using test_support::cursorAt;
using test_support::screenIs;
using test_support::screenRowsAre;

// Gives the edges as left,top,right,bottom. They are inclusive, so an 80 x 25 window at the origin
// reads "0,0,79,24".
std::string describe(const SmallRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The model console with a log of the size and window requests it gets, and
// optionally a refusal of buffer size changes.
class RecordingConsole : public platform::ModelConsole {
 public:
  using ModelConsole::ModelConsole;
  std::vector<std::string> log;
  // When set, a size request never reaches the model, so its buffer stays as it was, but the
  // request is still logged with " refused".
  bool refuseBufferSize = false;

  // The model acts first and the entry is logged afterwards, because the text needs the result. A
  // test's own calls are logged like the layer's.
  platform::Bool SetConsoleWindowInfo(platform::Handle output, platform::Bool absolute,
                                      const SmallRect& window) override {
    const platform::Bool done = ModelConsole::SetConsoleWindowInfo(output, absolute, window);
    log.push_back("window " + describe(window) + (done ? "" : " refused"));
    return done;
  }
  platform::Bool SetConsoleScreenBufferSize(platform::Handle output, Coord size) override {
    const platform::Bool done = refuseBufferSize
                                    ? platform::kFalse
                                    : ModelConsole::SetConsoleScreenBufferSize(output, size);
    log.push_back("buffer " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                  (done ? "" : " refused"));
    return done;
  }
};

// The default largest window exceeds every window these tests open, so the display limits a size
// change only where a case passes a smaller one.
ModelConfig console(Coord buffer, SmallRect window, Coord largest = {200, 60}) {
  ModelConfig config;
  config.bufferSize = buffer;
  config.window = window;
  config.largestWindow = largest;
  return config;
}

// Screen, text and file table state outlive a single console, so each test starts with open() and
// relies on TearDown() to clear what the last one left behind.
class ScreenGeometryTest : public ::testing::Test {
 protected:
  // Replacing model_ destroys the previous console while it may still be installed, so a test that
  // opens several must call TearDown() in between.
  RecordingConsole& open(const ModelConfig& config) {
    model_ = std::make_unique<RecordingConsole>(config);
    platform::install(model_.get());
    return *model_;
  }
  // Can run twice in a row: the size test calls it after each case and the framework once more at
  // the end. The model itself lives on until the next open() or the end of the fixture.
  void TearDown() override {
    resetScreenState();
    resetTextState();
    files::resetFileTable();
    platform::install(nullptr);
  }
  RecordingConsole& model() { return *model_; }

 private:
  std::unique_ptr<RecordingConsole> model_;
};

struct SizeCase {
  const char* name;
  ModelConfig config;
  std::vector<std::string> requests;  // window and buffer calls, in order
  SmallRect window;                   // what the console shows afterwards
  int cols;
  // Can be less than the buffer's 19 rows: on a display of 15 rows the window, and with it the
  // screen, ends at row 15.
  int rows;  // screen size and view afterwards
};

// A console window may not reach outside its buffer. So the window first shrinks to the smaller of
// old and new in each direction, at the origin, then the buffer changes, then the window grows.
// From 120 x 10 to 31 x 19 that is 31 x 10, the buffer, then 31 x 19. A 20 x 10 window already
// fits and skips the first step.
TEST_F(ScreenGeometryTest, SizeChangeTakesTheWindowStepsTheConsoleNeeds) {
  const SizeCase cases[] = {
      {"80 x 25",
       console({80, 25}, {0, 0, 79, 24}),
       {"window 0,0,30,18", "buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"120 x 9001 showing rows 4000-4029",
       console({120, 9001}, {0, 4000, 119, 4029}),
       {"window 0,0,30,18", "buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"120 x 9001 showing its last 30 rows",
       console({120, 9001}, {0, 8971, 119, 9000}),
       {"window 0,0,30,18", "buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"20 x 10, smaller both ways",
       console({20, 10}, {0, 0, 19, 9}),
       {"buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"25 rows by 20 columns",
       console({20, 25}, {0, 0, 19, 24}),
       {"window 0,0,19,18", "buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"120 wide, 10 rows",
       console({120, 10}, {0, 0, 119, 9}),
       {"window 0,0,30,9", "buffer 31x19", "window 0,0,30,18"},
       {0, 0, 30, 18},
       31,
       19},
      {"a display of 15 rows",
       console({80, 300}, {0, 100, 79, 114}, {80, 15}),
       {"window 0,0,30,14", "buffer 31x19", "window 0,0,30,14"},
       {0, 0, 30, 14},
       31,
       15},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingConsole& m = open(c.config);
    EXPECT_EQ(setScreenSize(31, 19), 0);
    // Compares order as well as content; as a failed call would end in " refused", this also shows
    // that the console accepted each step.
    EXPECT_EQ(m.log, c.requests);
    EXPECT_EQ(m.bufferSize(), (Coord{31, 19}));
    EXPECT_EQ(m.window(), c.window);
    int cols = 0;
    int rows = 0;
    getScreenSize(&cols, &rows);
    EXPECT_EQ(cols, c.cols);
    EXPECT_EQ(rows, c.rows);
    int top = 0;
    int bottom = 0;
    getViewRange(&top, &bottom);
    // The view counts rows from 1 and includes its last row, unlike the window's edges, which
    // count from 0.
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, c.rows);
    EXPECT_TRUE(cursorAt(m, 1, 1));
    EXPECT_TRUE(screenState().geometryFrozen);
    // Without this the frozen geometry of one case would carry over into the next.
    TearDown();
  }
}

TEST_F(ScreenGeometryTest, SizeChangeKeepsTheOldTopLeftCells) {
  RecordingConsole& m = open(console({120, 9001}, {0, 4000, 119, 4029}));
  // Each row gets its own letter, and the columns to be cut off get '#'. The window's old top row,
  // 4000, holds 'w' (4000 % 26 = 22), so keeping the visible rows instead of the buffer's first
  // ones would show at once.
  test_support::paintBuffer(m, [](int column, int row) {
    return static_cast<std::uint8_t>(column < 31 ? 'a' + row % 26 : '#');
  });
  setScreenSize(31, 19);
  std::vector<std::string> expected;
  for (int row = 0; row < 19; ++row)
    expected.push_back(std::string(31, static_cast<char>('a' + row)));
  EXPECT_TRUE(screenIs(m, expected));
}

TEST_F(ScreenGeometryTest, RefusedSizeLeavesWhatTheConsoleShows) {
  RecordingConsole& m = open(console({80, 25}, {0, 0, 79, 24}));
  m.refuseBufferSize = true;
  setScreenSize(31, 19);
  // The buffer stayed 80 wide; the window was cut to 19 rows.
  int cols = 0;
  int rows = 0;
  getScreenSize(&cols, &rows);
  // The column count follows the buffer's width and the row count the window's height, so a
  // refusal can leave a mix of old and new.
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 19);
  EXPECT_TRUE(cursorAt(m, 1, 1));
}

TEST_F(ScreenGeometryTest, SizeQueryWithoutArgumentsChangesNothing) {
  RecordingConsole& m = open(console({100, 300}, {0, 0, 99, 29}));
  // Zero or a negative number means "keep", and with nothing to change the call only reports:
  // columns in the low 16 bits, rows above them, here 1966180.
  EXPECT_EQ(setScreenSize(0, -1), 100 + 65536 * 30);
  EXPECT_TRUE(m.log.empty());
  EXPECT_FALSE(screenState().geometryFrozen);
  // Only the row count given: the width stays.
  setScreenSize(0, 19);
  EXPECT_EQ(m.bufferSize(), (Coord{100, 19}));
}

TEST_F(ScreenGeometryTest, GeometryIsFrozenAfterTheSizeChange) {
  RecordingConsole& m = open(console({80, 25}, {0, 0, 79, 24}));
  setScreenSize(31, 19);
  // The user drags the window smaller; the layer keeps its 31 x 19 screen.
  const platform::Handle out = m.GetStdHandle(platform::StdHandle::Output);
  // Leaves a window of 21 x 10, smaller than the screen in both directions.
  ASSERT_TRUE(m.SetConsoleWindowInfo(out, platform::kTrue, {0, 0, 20, 9}));
  updateGeometry();
  int cols = 0;
  int rows = 0;
  getScreenSize(&cols, &rows);
  EXPECT_EQ(cols, 31);
  EXPECT_EQ(rows, 19);
  EXPECT_EQ(getCursorRow(), 1);
  // The text must wrap after column 31, not after the window's 21 columns, which puts the 'y' at
  // the start of the second row.
  writeConsoleText(std::string(31, 'x') + "y");
  EXPECT_TRUE(bufferRowsAre(m, 0, {std::string(31, 'x'), "y"}));
}

TEST_F(ScreenGeometryTest, BeforeTheSizeChangeTheGeometryFollowsTheWindow) {
  RecordingConsole& m = open(console({120, 300}, {0, 40, 119, 69}));
  // Starting from -1 shows that the left edge, 0, was really written.
  int left = -1;
  int top = -1;
  int cols = -1;
  int rows = -1;
  getScreenWindow(&left, &top, &cols, &rows);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 40);
  EXPECT_EQ(cols, 120);
  EXPECT_EQ(rows, 30);
  int col = 5;
  int row = 2;
  // Converts in place from screen positions counted from 1 to buffer cells counted from 0: column
  // 5 becomes 4, and row 2 becomes 40 + 2 - 1 = 41.
  screenToBuffer(&col, &row);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 41);
  bufferToScreen(&col, &row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 2);

  const platform::Handle out = m.GetStdHandle(platform::StdHandle::Output);
  m.SetConsoleWindowInfo(out, platform::kTrue, {0, 10, 119, 29});
  updateGeometry();
  // A null pointer skips a value the caller does not want.
  getScreenWindow(nullptr, &top, nullptr, &rows);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(rows, 20);
}

TEST_F(ScreenGeometryTest, ViewRangeBeforeAnyResetIsTheWindowAndStays) {
  RecordingConsole& m = open(console({80, 25}, {0, 0, 79, 24}));
  int top = 0;
  int bottom = 0;
  getViewRange(&top, &bottom);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 25);
  const platform::Handle out = m.GetStdHandle(platform::StdHandle::Output);
  m.SetConsoleWindowInfo(out, platform::kTrue, {0, 0, 79, 9});
  updateGeometry();
  getViewRange(&top, &bottom);
  // The window now has 10 rows, but updating the geometry does not derive the view range again.
  EXPECT_EQ(bottom, 25);
}

TEST_F(ScreenGeometryTest, HandlesAreTakenOnceAndInputGetsProcessedMode) {
  ModelConfig config;
  config.inputMode = 0x01F6;  // processed input off
  RecordingConsole& m = open(config);
  const platform::Handle output = getConsoleHandle(false);
  const platform::Handle input = getConsoleHandle(true);
  EXPECT_EQ(output, m.GetStdHandle(platform::StdHandle::Output));
  EXPECT_EQ(input, m.GetStdHandle(platform::StdHandle::Input));
  // Only the lowest bit is added; the other mode bits stay as they were found.
  EXPECT_EQ(m.inputMode(), 0x01F7u);
  // A repeated request is answered from the stored handle, so it adds nothing to the counts below.
  getConsoleHandle(false);
  EXPECT_EQ(m.callCount("GetStdHandle"), 4u);  // two here, two by the layer
  EXPECT_EQ(m.callCount("SetConsoleMode"), 1u);
}

TEST_F(ScreenGeometryTest, RedirectedOutputLeavesTheLayerOnDefaults) {
  ModelConfig config;
  config.inputIsConsole = false;  // no console at all: keys would bring its screen
  config.outputIsConsole = false;
  RecordingConsole& m = open(config);
  // Reports success although no request is sent; the screen then has the default 80 x 25.
  EXPECT_EQ(setScreenSize(31, 19), 0);
  EXPECT_TRUE(m.log.empty());
  int cols = 0;
  int rows = 0;
  getScreenSize(&cols, &rows);
  EXPECT_EQ(cols, 80);
  EXPECT_EQ(rows, 25);
  int col = 7;
  int row = 3;
  // With no console the position comes back unchanged instead of being shifted to 6 and 2.
  screenToBuffer(&col, &row);
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 3);
  getCursorPosition(&col, &row);
  // Real positions start at 1, so 0 stands for no cursor.
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(getCursorColumn(), 0);
  EXPECT_EQ(getCursorRow(), 0);
}

class CursorMoves : public ScreenGeometryTest {
 protected:
  void SetUp() override {
    open(console({80, 25}, {0, 0, 79, 24}));
    setScreenSize(31, 19);
  }
};

TEST_F(CursorMoves, MoveInsideTheViewPlacesTheCursorAndReportsIt) {
  const CursorReport report = moveCursor(7, 12, CursorVisibility::Keep);
  EXPECT_TRUE(cursorAt(model(), 7, 12));
  // The column is in the low byte and the row in the next one, both as they are after the move: 12
  // + 7 * 256 = 1804, plus the visibility flag.
  EXPECT_EQ(report, 12u | 7u << 8 | kCursorWasVisible);
  // A zero keeps that coordinate.
  moveCursor(0, 3, CursorVisibility::Keep);
  EXPECT_TRUE(cursorAt(model(), 7, 3));
  // Row 19 is the last of the view and still allowed.
  moveCursor(19, 0, CursorVisibility::Keep);
  EXPECT_TRUE(cursorAt(model(), 19, 3));
}

TEST_F(CursorMoves, MoveOutsideTheViewOnlyChangesVisibility) {
  moveCursor(5, 9, CursorVisibility::Keep);
  struct Case {
    int row;
    int col;
  };
  // One coordinate outside the view rejects the whole move: {20, 1} does not even set the column
  // to 1. As the cursor stays put, every case starts from 5,9.
  for (const Case c : {Case{20, 1}, Case{-1, 1}, Case{5, 32}, Case{5, -3}, Case{20, 0}}) {
    const CursorReport report = moveCursor(c.row, c.col, CursorVisibility::Keep);
    EXPECT_TRUE(cursorAt(model(), 5, 9)) << c.row << "," << c.col;
    EXPECT_EQ(report, 9u | 5u << 8 | kCursorWasVisible);
  }
  // The position is refused but the hiding is still carried out, while the report gives the
  // visibility from before it.
  const CursorReport hidden = moveCursor(25, 1, CursorVisibility::Hide);
  EXPECT_EQ(hidden & kCursorWasVisible, kCursorWasVisible);
  EXPECT_FALSE(model().cursorInfo().visible);
  EXPECT_TRUE(cursorAt(model(), 5, 9));
}

TEST_F(CursorMoves, VisibilityIsReportedFromBeforeTheCall) {
  moveCursor(2, 2, CursorVisibility::Keep);
  EXPECT_EQ(moveCursor(0, 0, CursorVisibility::Hide), 2u | 2u << 8 | kCursorWasVisible);
  EXPECT_EQ(moveCursor(0, 0, CursorVisibility::Hide), 2u | 2u << 8);
  EXPECT_EQ(moveCursor(0, 0, CursorVisibility::Keep) & kCursorWasVisible, 0u);
  // The cursor is visible after this call, yet the flag is clear because it was hidden when the
  // call began.
  EXPECT_EQ(moveCursor(0, 0, CursorVisibility::Show) & kCursorWasVisible, 0u);
  EXPECT_TRUE(model().cursorInfo().visible);
  EXPECT_EQ(model().cursorInfo().size, 25u);  // the size is left as it was
}

TEST_F(CursorMoves, MoveClearsAPendingScrollWithoutScrolling) {
  moveCursor(19, 1, CursorVisibility::Keep);
  // Fills the last row to its last column. The scroll this calls for is put off until later, which
  // leaves the text on row 19 for now.
  writeConsoleText(std::string(31, 'z'));
  ASSERT_TRUE(screenState().scrollPending);
  // Even a move that keeps both coordinates drops the waiting scroll; had it been carried out, the
  // text would be on row 18.
  moveCursor(0, 0, CursorVisibility::Keep);
  EXPECT_FALSE(screenState().scrollPending);
  EXPECT_TRUE(screenRowsAre(model(), 19, {std::string(31, 'z')}));
  EXPECT_TRUE(cursorAt(model(), 19, 31));
}

TEST_F(CursorMoves, MoveWithAColumnSetsTheConsoleSlotColumn) {
  moveCursor(3, 17, CursorVisibility::Keep);
  // The slot counts columns from 0, so screen column 17 is stored as 16.
  EXPECT_EQ(files::consoleSlot().column, 16u);
  EXPECT_EQ(files::consoleSlot().width, 31u);
  moveCursor(40, 2, CursorVisibility::Keep);  // refused: the column stays
  EXPECT_EQ(files::consoleSlot().column, 16u);
}

}  // namespace
}  // namespace pelm::console
