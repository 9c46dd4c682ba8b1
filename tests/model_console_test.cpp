// The model console's own rules for its screen and window: the ones the
// console layer relies on (size and window refusals, cell writes, scrolls,
// fills, streams that are not consoles) and what a renderer reads back.
// Input events, control events and time are in model_console_events_test.
#include "platform/model/model_console.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelm::platform {
namespace {

ModelConfig bigConsole() {
  ModelConfig config;
  config.bufferSize = {120, 300};
  // Edges are inclusive, so this is 120 columns by 30 rows. It starts at row 10, so a mix-up of
  // buffer rows and screen rows shows in the tests.
  config.window = {0, 10, 119, 39};
  config.largestWindow = {200, 60};
  return config;
}

class ModelConsoleTest : public ::testing::Test {
 protected:
  // Must stay ahead of the two handles, which are fetched from it as the fixture is built.
  ModelConsole model{bigConsole()};
  Handle out = model.GetStdHandle(StdHandle::Output);
  Handle in = model.GetStdHandle(StdHandle::Input);
};

TEST_F(ModelConsoleTest, BufferSizeSmallerThanWindowIsRefused) {
  // The window is 120 x 30: either direction below it fails and changes nothing.
  EXPECT_EQ(model.SetConsoleScreenBufferSize(out, {119, 300}), kFalse);
  EXPECT_EQ(model.SetConsoleScreenBufferSize(out, {120, 29}), kFalse);
  EXPECT_EQ(model.bufferSize(), (Coord{120, 300}));
  // Exactly the window's size is still allowed. The window then has to move from rows 10 to 39 up
  // to rows 0 to 29.
  EXPECT_EQ(model.SetConsoleScreenBufferSize(out, {120, 30}), kTrue);
  EXPECT_EQ(model.bufferSize(), (Coord{120, 30}));
  // The window keeps its size and slides back inside the buffer.
  EXPECT_EQ(model.window(), (SmallRect{0, 0, 119, 29}));
}

TEST_F(ModelConsoleTest, BufferSizeChangeKeepsCellsInsideAndTheCursorInside) {
  model.setCell(3, 2, {'k', 0x1E});
  model.setCell(50, 2, {'x', 7});
  // Placed beyond the later 31 x 19 buffer on purpose, so that shrinking has to move it.
  model.SetConsoleCursorPosition(out, {100, 20});
  // The window must shrink first: the buffer cannot be made smaller than the window, so the next
  // call would be refused.
  ASSERT_EQ(model.SetConsoleWindowInfo(out, kTrue, {0, 0, 30, 18}), kTrue);
  ASSERT_EQ(model.SetConsoleScreenBufferSize(out, {31, 19}), kTrue);
  EXPECT_EQ(model.cell(3, 2), (CharInfo{'k', 0x1E}));
  EXPECT_EQ(model.cell(50, 2), CharInfo{});  // outside: not there any more
  // Each coordinate is cut to the last one inside: 100 to 30 and 20 to 18.
  EXPECT_EQ(model.cursorPosition(), (Coord{30, 18}));
  // Growing adds blank cells.
  ASSERT_EQ(model.SetConsoleScreenBufferSize(out, {40, 25}), kTrue);
  EXPECT_EQ(model.cell(39, 24).ch, ' ');
  // The cell kept through the shrinking is also kept through the growing.
  EXPECT_EQ(model.cell(3, 2).ch, 'k');
}

TEST_F(ModelConsoleTest, WindowOutsideTheBufferOrLargerThanTheDisplayIsRefused) {
  const SmallRect before = model.window();
  // The buffer's last column is 119 and its last row 299, so the 120 and the 300 here are each one
  // too far.
  const SmallRect refused[] = {
      {-1, 0, 30, 18},    // left of the buffer
      {0, 290, 30, 300},  // below it
      {0, 0, 120, 18},    // right of it
      {0, 0, 30, 60},     // 61 rows: taller than the largest window
      {10, 5, 9, 20},     // right before left
  };
  for (const SmallRect& r : refused) {
    EXPECT_EQ(model.SetConsoleWindowInfo(out, kTrue, r), kFalse) << r.left << "," << r.bottom;
    EXPECT_EQ(model.window(), before);
  }
  // Rows 240 to 299 are 60 rows, exactly the tallest window the display allows, and they end on
  // the buffer's last row.
  EXPECT_EQ(model.SetConsoleWindowInfo(out, kTrue, {0, 240, 119, 299}), kTrue);
  EXPECT_EQ(model.window(), (SmallRect{0, 240, 119, 299}));
  // The relative form moves the edges by the amounts given.
  EXPECT_EQ(model.SetConsoleWindowInfo(out, kFalse, {0, -10, 0, -10}), kTrue);
  // Top and bottom both moved by -10, so the height stayed 60. Different amounts would resize the
  // window.
  EXPECT_EQ(model.window(), (SmallRect{0, 230, 119, 289}));
}

TEST_F(ModelConsoleTest, BufferInfoReportsTheConsoleState) {
  model.SetConsoleTextAttribute(out, 0x2A);
  // Row 12 is inside the window, so the window does not follow the cursor and is reported unmoved
  // below.
  model.SetConsoleCursorPosition(out, {5, 12});
  ScreenBufferInfo info;
  ASSERT_EQ(model.GetConsoleScreenBufferInfo(out, &info), kTrue);
  EXPECT_EQ(info.size, (Coord{120, 300}));
  EXPECT_EQ(info.cursorPosition, (Coord{5, 12}));
  EXPECT_EQ(info.attributes, 0x2A);
  EXPECT_EQ(info.window, (SmallRect{0, 10, 119, 39}));
  // In each direction the smaller of buffer and display: 120 of 120 and 200 across, 60 of 300 and
  // 60 down. The call below ignores the buffer and gives the display's 200 x 60.
  EXPECT_EQ(info.maximumWindowSize, (Coord{120, 60}));
  EXPECT_EQ(model.GetLargestConsoleWindowSize(out), (Coord{200, 60}));
}

TEST_F(ModelConsoleTest, CursorPlacedOutsideTheWindowBringsTheWindowAlong) {
  ASSERT_EQ(model.SetConsoleCursorPosition(out, {0, 45}), kTrue);
  // Row 45 is 6 below the old bottom edge of 39, so the window moves down by 6, just far enough to
  // show it.
  EXPECT_EQ(model.window(), (SmallRect{0, 16, 119, 45}));
  // Row 300 is past the last row, so the call is refused, and neither clipped nor moved inside.
  EXPECT_EQ(model.SetConsoleCursorPosition(out, {0, 300}), kFalse);
  EXPECT_EQ(model.cursorPosition(), (Coord{0, 45}));
}

TEST_F(ModelConsoleTest, CursorInfoKeepsSizeAndVisibility) {
  // Zero is below the allowed range; 100, its upper end, is accepted on the next line.
  EXPECT_EQ(model.SetConsoleCursorInfo(out, {0, kTrue}), kFalse);
  EXPECT_EQ(model.SetConsoleCursorInfo(out, {100, kFalse}), kTrue);
  CursorInfo info;
  ASSERT_EQ(model.GetConsoleCursorInfo(out, &info), kTrue);
  EXPECT_EQ(info.size, 100u);
  EXPECT_EQ(info.visible, kFalse);
}

TEST_F(ModelConsoleTest, CellBlockWriteIsClippedAndLeavesTheCursor) {
  model.SetConsoleCursorPosition(out, {7, 11});
  // Cells lie row by row, so with a width of 3 the first row is "abc" and the second "def".
  const CharInfo block[] = {{'a', 1}, {'b', 2}, {'c', 3}, {'d', 4}, {'e', 5}, {'f', 6}};
  // Origin (1, 0) of a 3 x 2 block: "bc" over "ef"; the region asks for more.
  SmallRect region{117, 0, 125, 5};
  ASSERT_EQ(model.WriteConsoleOutputA(out, block, {3, 2}, {1, 0}, &region), kTrue);
  // From column 1 the block has 2 columns and 2 rows left to give, so the region shrinks from
  // columns 117 to 125 and rows 0 to 5 down to what was really written.
  EXPECT_EQ(region, (SmallRect{117, 0, 118, 1}));
  EXPECT_EQ(model.cell(117, 0), (CharInfo{'b', 2}));
  EXPECT_EQ(model.cell(118, 0), (CharInfo{'c', 3}));
  EXPECT_EQ(model.cell(117, 1), (CharInfo{'e', 5}));
  EXPECT_EQ(model.cell(119, 0).ch, ' ');
  EXPECT_EQ(model.cursorPosition(), (Coord{7, 11}));
  // Control bytes are cells like any other.
  const CharInfo controls[] = {{7, 7}, {10, 7}, {13, 7}};
  SmallRect row{0, 2, 2, 2};
  ASSERT_EQ(model.WriteConsoleOutputA(out, controls, {3, 1}, {0, 0}, &row), kTrue);
  EXPECT_EQ(model.bufferRow(2).substr(0, 3), std::string("\a\n\r"));
  // Byte 7 written as a cell does not sound; it only takes up its place in the row.
  EXPECT_TRUE(model.beeps().empty());
  // Wholly outside: nothing written, still a success.
  SmallRect away{0, 400, 2, 400};
  EXPECT_EQ(model.WriteConsoleOutputA(out, controls, {3, 1}, {0, 0}, &away), kTrue);
}

TEST_F(ModelConsoleTest, ScrollMovesRowsAndFillsWhatIsLeftBehind) {
  ModelConfig small;
  small.bufferSize = {4, 4};
  // The window covers the whole buffer, so screenRows() shows every cell of it.
  small.window = {0, 0, 3, 3};
  ModelConsole m(small);
  const Handle h = m.GetStdHandle(StdHandle::Output);
  for (int y = 0; y < 4; ++y) {
    // Each row is filled with its own letter, from "aaaa" down to "dddd", so a moved row can be
    // recognised by its text.
    for (int x = 0; x < 4; ++x) m.setCell(x, y, {static_cast<std::uint8_t>('a' + y), 7});
  }
  ASSERT_EQ(m.ScrollConsoleScreenBufferA(h, {0, 1, 3, 3}, nullptr, {0, 0}, {'.', 0x20}), kTrue);
  // Rows 1 to 3 moved up over "aaaa". Row 3 was left behind by the move, so it gets the fill
  // character and its attribute 0x20.
  EXPECT_EQ(m.screenRows(), (std::vector<std::string>{"bbbb", "cccc", "dddd", "...."}));
  EXPECT_EQ(m.cell(0, 3).attributes, 0x20);
  // A clip rectangle protects what lies outside it.
  const SmallRect clip{0, 0, 1, 3};
  ASSERT_EQ(m.ScrollConsoleScreenBufferA(h, {0, 1, 3, 3}, &clip, {0, 0}, {'#', 7}), kTrue);
  // Only columns 0 and 1 took part: their rows moved up once more and the last pair became "##".
  // The right halves "bb", "cc", "dd" and ".." are still those of the first scroll.
  EXPECT_EQ(m.screenRows(), (std::vector<std::string>{"ccbb", "ddcc", "..dd", "##.."}));
}

TEST_F(ModelConsoleTest, FillsRunAlongRowsAndStopAtTheBufferEnd) {
  std::uint32_t written = 0;
  ASSERT_EQ(model.FillConsoleOutputCharacterA(out, '*', 5, {118, 0}, &written), kTrue);
  EXPECT_EQ(written, 5u);
  // Row 0 has two cells left from column 118, so the other three of the five go to the start of
  // row 1.
  EXPECT_EQ(model.bufferRow(0).substr(118), "**");
  EXPECT_EQ(model.bufferRow(1).substr(0, 4), "*** ");
  ASSERT_EQ(model.FillConsoleOutputAttribute(out, 0x4F, 1000, {110, 299}, &written), kTrue);
  // Columns 110 to 119 of the last row are all that is left. The call succeeds with the shorter
  // count instead of failing for the 990 cells that do not fit.
  EXPECT_EQ(written, 10u);
  EXPECT_EQ(model.cell(119, 299).attributes, 0x4F);
  // A start outside the buffer fails, unlike a run that begins inside and goes past the end.
  EXPECT_EQ(model.FillConsoleOutputAttribute(out, 0x4F, 1, {0, 300}, &written), kFalse);
}

TEST(ModelConsole, ConsoleCallsFailWhenTheStreamsAreNotConsoles) {
  ModelConfig config;
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.standardInput = "1 2 3\r\n";
  ModelConsole m(config);
  const Handle in = m.GetStdHandle(StdHandle::Input);
  const Handle out = m.GetStdHandle(StdHandle::Output);
  // The streams have handles all the same; it is the console calls on them that fail.
  EXPECT_NE(in, 0u);
  EXPECT_NE(out, 0u);
  std::uint32_t mode = 0;
  ScreenBufferInfo info;
  InputRecord record;
  // Starts at 99 so that the 0 checked below must have been written by the failed peek.
  std::uint32_t n = 99;
  EXPECT_EQ(m.GetConsoleMode(in, &mode), kFalse);
  EXPECT_EQ(m.GetConsoleScreenBufferInfo(out, &info), kFalse);
  EXPECT_EQ(m.SetConsoleCursorPosition(out, {0, 0}), kFalse);
  EXPECT_EQ(m.PeekConsoleInputA(in, &record, 1, &n), kFalse);
  EXPECT_EQ(n, 0u);
  // The bytes go to and come from the streams unchanged.
  ASSERT_EQ(m.WriteFile(out, "a\tb\r\n\a", 6, &n), kTrue);
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(m.standardOutput(), "a\tb\r\n\a");
  EXPECT_TRUE(m.beeps().empty());
  // A 4-byte buffer against 7 bytes of input: the reads give 4, then 3, then 0. The read at the
  // end of the stream still succeeds, and only its count tells that nothing is left.
  char bytes[4];
  ASSERT_EQ(m.ReadFile(in, bytes, 4, &n), kTrue);
  EXPECT_EQ(std::string(bytes, n), "1 2 ");
  EXPECT_EQ(m.standardInputLeft(), 3u);
  ASSERT_EQ(m.ReadFile(in, bytes, 4, &n), kTrue);
  EXPECT_EQ(std::string(bytes, n), "3\r\n");
  ASSERT_EQ(m.ReadFile(in, bytes, 4, &n), kTrue);
  EXPECT_EQ(n, 0u);  // the end of the stream
}

// Keys from the console, output a stream: the console's screen opens by
// name and takes the screen calls, the output handle stays the stream. No
// console, or a console without a screen, opens nothing.
TEST(ModelConsole, ConsoleOutputOpensTheScreenWhateverTheOutputIs) {
  ModelConfig config;
  // Only the output is redirected. The input keeps its default and is still the console, which the
  // screen needs in order to open by name.
  config.outputIsConsole = false;
  ModelConsole m(config);
  const Handle out = m.GetStdHandle(StdHandle::Output);
  const Handle screen = m.CreateFileA(kConsoleOutputName);
  ASSERT_NE(screen, 0u);
  // Two handles for two places: the writes below go through one to the screen and through the
  // other to the stream.
  EXPECT_NE(screen, out);
  ScreenBufferInfo info;
  EXPECT_EQ(m.GetConsoleScreenBufferInfo(screen, &info), kTrue);
  EXPECT_EQ(m.GetConsoleScreenBufferInfo(out, &info), kFalse);
  std::uint32_t n = 0;
  ASSERT_EQ(m.WriteFile(screen, "ab\r\n", 4, &n), kTrue);
  ASSERT_EQ(m.WriteFile(out, "cd", 2, &n), kTrue);
  EXPECT_EQ(m.bufferRow(0).substr(0, 3), "ab ");
  // The line end moved the cursor to the start of row 1, and "cd" did not move it, since it went
  // to the stream.
  EXPECT_EQ(m.cursorPosition(), (Coord{0, 1}));
  EXPECT_EQ(m.standardOutput(), "cd");
  EXPECT_EQ(m.FlushFileBuffers(screen), kTrue);
  // Only the name of the console's output opens here; another one gives no handle and leaves error
  // code 2.
  EXPECT_EQ(m.CreateFileA("CONIN$"), 0u);
  EXPECT_EQ(m.GetLastError(), 2u);

  ModelConfig noScreen = config;
  noScreen.hasScreen = false;
  ModelConfig noConsole = config;
  noConsole.inputIsConsole = false;
  // The two cases differ in one setting each: a console that has no screen, and no console at all.
  for (const ModelConfig& without : {noScreen, noConsole}) {
    ModelConsole other(without);
    EXPECT_EQ(other.CreateFileA(kConsoleOutputName), 0u);
    // The handle is a valid one from the first model, so this also shows that it gives access to
    // nothing where there is no screen.
    EXPECT_EQ(other.GetConsoleScreenBufferInfo(screen, &info), kFalse);
  }

  // A line terminal takes bytes, unchanged, and no console call.
  ModelConfig line = noScreen;
  line.hasLineTerminal = true;
  ModelConsole dumb(line);
  // The same name that failed without a terminal now opens, but as a plain byte device.
  const Handle terminal = dumb.CreateFileA(kConsoleOutputName);
  ASSERT_NE(terminal, 0u);
  EXPECT_EQ(dumb.GetConsoleMode(terminal, &n), kFalse);
  EXPECT_EQ(dumb.GetConsoleScreenBufferInfo(terminal, &info), kFalse);
  ASSERT_EQ(dumb.WriteFile(terminal, "a\b\r\n", 4, &n), kTrue);
  // The backspace is kept as a byte and not carried out, unlike on a console screen.
  EXPECT_EQ(dumb.terminalOutput(), "a\b\r\n");
  EXPECT_EQ(dumb.standardOutput(), "");
  EXPECT_EQ(dumb.FlushFileBuffers(terminal), kTrue);
}

TEST_F(ModelConsoleTest, WriteFileOnTheConsoleIsProcessedOutput) {
  model.SetConsoleCursorPosition(out, {0, 20});
  model.SetConsoleTextAttribute(out, 0x0E);
  // No count is asked for here: a null pointer is accepted in its place.
  ASSERT_EQ(model.WriteFile(out, "ab\tc\r\nxy\bz", 10, nullptr), kTrue);
  // The tab goes from column 2 to the next multiple of 8, so six blanks come before 'c' in column
  // 8.
  EXPECT_EQ(model.bufferRow(20).substr(0, 10), "ab      c ");
  // The backspace steps back onto 'y' and 'z' replaces it, which leaves the cursor in column 2.
  EXPECT_EQ(model.bufferRow(21).substr(0, 3), "xz ");
  EXPECT_EQ(model.cell(0, 20).attributes, 0x0E);
  EXPECT_EQ(model.cursorPosition(), (Coord{2, 21}));
  EXPECT_TRUE(model.standardOutput().empty());
}

TEST_F(ModelConsoleTest, InputModeIsReadAndSet) {
  std::uint32_t mode = 0;
  ASSERT_EQ(model.GetConsoleMode(in, &mode), kTrue);
  EXPECT_EQ(mode, 0x01F7u);
  // The extended flag has to be set for a change to quick edit to count. It is already part of
  // 0x01F7, so only the quick edit bit goes: 0x01F7 less 0x40 is 0x01B7.
  ASSERT_EQ(model.SetConsoleMode(in, (mode & ~kEnableQuickEditMode) | kEnableExtendedFlags), kTrue);
  EXPECT_EQ(model.inputMode(), 0x01B7u);
}

// ---- The console window --------------------------------------------------------

TEST(ModelConsoleWindow, PlacementCallsChangeTheWindow) {
  ModelConsole m;
  const WindowHandle w = m.GetConsoleWindow();
  ASSERT_NE(w, 0u);
  EXPECT_EQ(m.SetConsoleTitleA(" "), kTrue);
  EXPECT_EQ(m.title(), " ");
  // The bit is cleared first so that finding it set again further down proves that SetWindowPos
  // showed the window.
  m.SetWindowLongA(w, kGwlStyle, m.GetWindowLongA(w, kGwlStyle) & ~0x10000000);
  // With the no-size flag the two zeros for width and height are ignored. A negative top is taken
  // as it is, not cut to 0.
  ASSERT_EQ(m.SetWindowPos(w, 0, 848, -20, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpShowWindow),
            kTrue);
  Rect r;
  ASSERT_EQ(m.GetWindowRect(w, &r), kTrue);
  EXPECT_EQ(r.left, 848);
  EXPECT_EQ(r.top, -20);
  EXPECT_EQ(r.right - r.left, 280);  // the size stayed
  EXPECT_EQ(r.bottom - r.top, 320);
  EXPECT_NE(m.windowStyle() & 0x10000000, 0);  // shown again
  // The reverse case: the position 0, 0 is ignored and the size used, so the right edge becomes
  // 848 + 50 = 898.
  ASSERT_EQ(m.SetWindowPos(w, 0, 0, 0, 50, 60, 0x0002 /* no move */), kTrue);
  EXPECT_EQ(m.windowRect().left, 848);
  EXPECT_EQ(m.windowRect().right, 898);

  const std::int32_t style = m.GetWindowLongA(w, kGwlStyle);
  // The call returns the style it replaces, not the new one.
  EXPECT_EQ(m.SetWindowLongA(w, kGwlStyle, style & ~kWsMaximizeBox), style);
  EXPECT_EQ(m.windowStyle(), style & ~kWsMaximizeBox);

  const MenuHandle menu = m.GetSystemMenu(w, kFalse);
  EXPECT_EQ(m.DeleteMenu(menu, kScMaximize, kMfByCommand), kTrue);
  EXPECT_EQ(m.DeleteMenu(menu, kScSize, kMfByCommand), kTrue);
  EXPECT_EQ(m.DeleteMenu(menu, kScSize, kMfByCommand), kFalse);  // already gone
  // Items are listed in the order they were deleted, and the failed second delete added nothing.
  EXPECT_EQ(m.deletedMenuItems(), (std::vector<std::uint32_t>{kScMaximize, kScSize}));
}

TEST(ModelConsoleWindow, WithoutAWindowTheWindowCallsFail) {
  ModelConfig config;
  config.hasWindow = false;
  ModelConsole m(config);
  EXPECT_EQ(m.GetConsoleWindow(), 0u);
  Rect r;
  EXPECT_EQ(m.GetWindowRect(0, &r), kFalse);
  // Null is what GetConsoleWindow just returned, so these are the calls a caller would make if it
  // went on without checking.
  EXPECT_EQ(m.SetWindowPos(0, 0, 1, 1, 0, 0, kSwpNoSize), kFalse);
  EXPECT_EQ(m.GetSystemMenu(0, kFalse), 0u);
  EXPECT_EQ(m.GetWindowLongA(0, kGwlStyle), 0);
}

// ---- Reading back --------------------------------------------------------------

TEST_F(ModelConsoleTest, CallsAreCountedAndChangesBumpTheGeneration) {
  // The fixture has made calls of its own by now, so the counts start again from zero here.
  model.resetCallCounts();
  const std::uint64_t before = model.generation();
  CharInfo c{'z', 7};
  // The top left cell of the window, which is row 10 of the buffer.
  SmallRect r{0, 10, 0, 10};
  model.WriteConsoleOutputA(out, &c, {1, 1}, {0, 0}, &r);
  model.WriteConsoleOutputA(out, &c, {1, 1}, {0, 0}, &r);
  ScreenBufferInfo info;
  model.GetConsoleScreenBufferInfo(out, &info);
  // The second write is the same as the first and is still counted: calls are counted, not
  // changes.
  EXPECT_EQ(model.callCount("WriteConsoleOutputA"), 2u);
  EXPECT_EQ(model.callCount("GetConsoleScreenBufferInfo"), 1u);
  EXPECT_EQ(model.callCount("SetConsoleCursorPosition"), 0u);
  // Only that it grew is checked, so the test does not depend on how far each write moves it.
  EXPECT_GT(model.generation(), before);
  const std::uint64_t after = model.generation();
  model.GetConsoleScreenBufferInfo(out, &info);
  EXPECT_EQ(model.generation(), after);  // reading changes nothing

  const ModelConsole::Snapshot shot = model.snapshot();
  EXPECT_EQ(shot.window, (SmallRect{0, 10, 119, 39}));
  // The snapshot holds the window alone, 120 x 30 cells, not all 300 rows of the buffer. Its first
  // cell is therefore the one written at buffer row 10.
  ASSERT_EQ(shot.cells.size(), 120u * 30u);
  EXPECT_EQ(shot.cells[0], (CharInfo{'z', 7}));
  // Screen rows are numbered from 1 at the top of the window, so row 1 here is row 10 of the
  // buffer.
  EXPECT_EQ(model.screenRow(1)[0], 'z');
}

TEST(ModelConsole, TheDisplayShrinkingCutsTheWindow) {
  ModelConsole m;  // 80 x 25, all shown
  m.setLargestWindowSize({60, 20});
  // The cut takes away the right and bottom edges; the top left corner stays.
  EXPECT_EQ(m.window(), (SmallRect{0, 0, 59, 19}));
  const Handle out = m.GetStdHandle(StdHandle::Output);
  // The size the window had a moment ago is now larger than the display, so it can no longer be
  // set.
  EXPECT_EQ(m.SetConsoleWindowInfo(out, kTrue, {0, 0, 79, 24}), kFalse);
}

TEST(ModelConsole, ConcurrentCallersSeeConsistentState) {
  ModelConsole m;
  const Handle out = m.GetStdHandle(StdHandle::Output);
  // Atomic because one thread writes it while the other reads it in its loop.
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      const ModelConsole::Snapshot shot = m.snapshot();
      // The window is not resized in this test, so any other size would mean a snapshot taken
      // halfway through a change.
      EXPECT_EQ(shot.cells.size(), 80u * 25u);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    const CharInfo c{static_cast<std::uint8_t>('a' + i % 26), 7};
    // Left and right are equal, so each round writes one cell, moving through columns 0 to 79 of
    // row 3 and then starting over.
    SmallRect r{static_cast<std::int16_t>(i % 80), 3, static_cast<std::int16_t>(i % 80), 3};
    m.WriteConsoleOutputA(out, &c, {1, 1}, {0, 0}, &r);
    m.typeChar('q');
  }
  // Must come before the join, which would otherwise wait for a loop that does not end.
  stop = true;
  reader.join();
  // 2000 characters, each a press and a release. A smaller number would mean that input was lost
  // while the other thread was reading.
  EXPECT_EQ(m.pendingInput(), 4000u);
}

}  // namespace
}  // namespace pelm::platform
