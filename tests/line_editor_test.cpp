/*
 * Runs the line editor on a model console of 19 rows and 31 columns and compares the screen, the
 * cursor, the stored line and the beeps with what is expected. Scripts are groups of strokes: feed
 * puts a group into the model's input, lineInput consumes it, and the model's idle hook checks a
 * picture and feeds the next group when the editor runs out of keys. The table of editing cases
 * runs through this path, while the single tests after it mostly queue their keys in advance. The
 * last tests replace the console input with a stream, where the editor must write nothing. Screen,
 * key queue and stored line are global state, which the fixture resets before and after each test.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/field_reader.hpp"
#include "console/key_queue.hpp"
#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "platform/model/model_console.hpp"
#include "platform/model/us_layout.hpp"
#include "tests/support/scenario.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm::console {
namespace {

using platform::ModelConsole;

constexpr int kRows = 19;

// ---- Keys --------------------------------------------------------------------

struct Key {
  platform::KeyIdentity identity;
  // Zero means that the key types no character, as with the cursor and function keys.
  std::uint8_t ch = 0;
};

constexpr Key kLeft{platform::kGreyLeft};
constexpr Key kRight{platform::kGreyRight};
constexpr Key kHome{platform::kGreyHome};
constexpr Key kEnd{platform::kGreyEnd};
constexpr Key kUp{platform::kGreyUp};
constexpr Key kDown{platform::kGreyDown};
constexpr Key kDelete{platform::kGreyDelete};
constexpr Key kInsert{platform::kGreyInsert};
constexpr Key kPageUp{platform::kGreyPageUp};
constexpr Key kPageDown{platform::kGreyPageDown};
constexpr Key kF1{{platform::VK_F1, 0x3B, 0}};
constexpr Key kAltF4{{platform::VK_F1 + 3, 0x3E, platform::kLeftAltPressed}};
// Ctrl+A reports character 1, a control code. The editor has to ignore it and must not insert it
// into the line.
constexpr Key kCtrlA{{'A', 0x1E, platform::kLeftCtrlPressed}, 1};

// The identity is left empty, so a byte such as 0xE9 can be sent without a matching key on the US
// layout.
Key character(std::uint8_t ch) { return Key{{}, ch}; }

// One thing done at the keyboard: text typed on the US layout, a key, or
// the closing of the console window.
struct Stroke {
  enum class Kind { Text, Key, Close };
  // These constructors are implicit on purpose, so that a script can be written as a plain list
  // that mixes text and keys, such as {"abc", kLeft}.
  Stroke(const char* typed) : text(typed) {}              // NOLINT: scripts read as text
  Stroke(std::string typed) : text(std::move(typed)) {}   // NOLINT
  Stroke(Key pressed) : kind(Kind::Key), key(pressed) {}  // NOLINT
  static Stroke close() {
    // The text constructor is used just to get an object, and its kind is replaced afterwards. A
    // Close stroke uses neither text nor key.
    Stroke s("");
    s.kind = Kind::Close;
    return s;
  }

  // The two text constructors rely on this default, so changing it would change what they build.
  Kind kind = Kind::Text;
  std::string text;
  Key key;
};
using Strokes = std::vector<Stroke>;

// ---- Screen pictures -----------------------------------------------------------

using pelm::test_support::Picture;
using pelm::test_support::screenShows;

// Row and column give the expected cursor position, counted from 1. The list pairs a row number
// with the text expected in that row.
Picture at(int row, int column, std::vector<std::pair<int, std::string>> rows = {}) {
  return pelm::test_support::picture(row, column, std::move(rows));
}

std::string repeat(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

// ---- Fixture -------------------------------------------------------------------

class LineEditorTest : public ::testing::Test {
 protected:
  explicit LineEditorTest(platform::ModelConfig config = {}) : model(std::move(config)) {
    // State left by an earlier test is cleared before the new console is installed, and the screen
    // size is set last, with this console in place.
    pelm::test_support::resetAllState();
    platform::install(&model);
    setScreenSize(31, kRows);
  }
  ~LineEditorTest() override {
    // The hooks set in this file capture local variables by reference. Removing the hook here
    // covers a test that ended without doing so itself, before those references could be used
    // again.
    model.setIdleHook(nullptr);
    pelm::test_support::resetAllState();
    platform::install(nullptr);
  }

  void feed(const Strokes& strokes) {
    // The strokes are queued at once and the editor does not run in between. A group is therefore
    // seen on the screen as a whole, after its last key has been handled.
    for (const Stroke& s : strokes) {
      switch (s.kind) {
        case Stroke::Kind::Text:
          model.typeText(s.text);
          break;
        case Stroke::Kind::Key:
          model.typeKey(s.key.identity, s.key.ch);
          break;
        case Stroke::Kind::Close:
          // The event reaches the editor as a key through the handler that the first key read
          // registers. A Close stroke therefore belongs in a later group, after the editor has
          // started reading.
          model.raiseControlEvent(platform::kCtrlCloseEvent);
          break;
      }
    }
  }

  // Runs one line input, typing the next group of strokes each time the
  // editor waits for a key. The screen must show each expected picture in
  // turn: at each wait, then after the line input returned.
  void editInSteps(const std::vector<Strokes>& groups, const std::vector<Picture>& expected) {
    // next counts the groups already fed and shown the pictures already checked. Both are changed
    // inside the hook, which captures them by reference.
    std::size_t next = 0;
    std::size_t shown = 0;
    const auto check = [&] {
      if (shown < expected.size()) {
        EXPECT_TRUE(screenShows(model, expected[shown])) << "picture " << shown + 1;
      }
      // Counting goes on even when the pictures have run out, so the comparison at the end also
      // reports extra waits.
      ++shown;
    };
    // The first group goes in before the editor starts, so the first wait comes after that group
    // and not on an empty line. A script of n groups thus needs n pictures: n - 1 at the waits and
    // one after the return. The last group has to contain Enter.
    feed(groups[next++]);
    model.setIdleHook([&] {
      // The check comes before the next group is fed, because the screen at this moment shows the
      // result of the previous one.
      check();
      if (next < groups.size()) {
        feed(groups[next++]);
        return;
      }
      ADD_FAILURE() << "the editor waits for more keys after the script";
      // Enter makes lineInput return after the failure has been recorded. Without it the editor
      // would keep waiting and the test would never end.
      model.typeChar(13);
    });
    result = lineInput("", false, false);
    model.setIdleHook(nullptr);
    check();
    EXPECT_EQ(shown, expected.size()) << "pictures taken";
  }

  // This refers to the global input source and not to a copy, so the text changes with the next
  // line input.
  const std::string& storedLine() { return inputSource().text; }

  ModelConsole model;
  // The start value is an error, so a test that never got as far as calling lineInput cannot pass
  // for a successful one.
  ErrorCode result = ErrorCode::InvalidCall;
};

// ---- Editing scripts -------------------------------------------------------------

struct EditCase {
  // The name is used unchanged as the name of the test, so it may hold letters, digits and
  // underscores but no spaces, and must be unique.
  const char* name;
  std::vector<Strokes> groups;
  std::vector<Picture> pictures;  // at each wait, then after the line input
  std::string line;
  std::size_t beeps = 0;
  // Output before the line input; by default the cursor stands at (1, 1).
  std::function<void()> before = nullptr;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

void markRow18AndStartOnTheBottomRow() {
  // The word in row 18 works as a gauge: each scroll moves it up by one row, so a picture with
  // "mark" in row 17 proves exactly one scroll. The cursor is then placed at the start of the
  // bottom row, where a line that grows past column 31 has to scroll.
  moveCursor(18, 1, CursorVisibility::Keep);
  writeText(0, "mark", EndAction::None);
  moveCursor(kRows, 1, CursorVisibility::Keep);
}

// 31 bytes fill a row exactly, and 30 leave its last column free. The cases about wrapping and
// scrolling depend on these lengths and on the screen width.
const std::string a31 = repeat('a', 31);
const std::string b30 = repeat('b', 30);

// For a line that starts at (1, 1), position p is shown at row 1 + p / 31 and column 1 + p % 31,
// so position 40 is (2, 10). Up subtracts 31 and Down adds 31, and either does nothing if the line
// has no such position: from 40, Up goes to 9, shown at (1, 10). Tab fills with blanks to the next
// multiple of 8: from 5 to 8, from 8 to 16, and from 31 to 32, which is (2, 2).
std::vector<EditCase> editCases() {
  // In the corner cases at the end, what scrolls the screen is the need for another row, either
  // for text or for the cursor. Thirty b's with an X put in front fill the bottom row with 31
  // bytes, but the cursor is at position 1, so nothing moves. End or Enter then takes the cursor
  // to position 31, which lies in the row below, and the screen scrolls. A 32nd byte scrolls as
  // well, because the text itself needs that row.
  return {
      {"LeftRightHomeEnd",
       {{"abc"},
        {kLeft},
        {kLeft, kLeft, kLeft},
        {kRight},
        {"X"},
        {kEnd},
        {kRight},
        {kHome},
        {"\r"}},
       {at(1, 4, {{1, "abc"}}), at(1, 3, {{1, "abc"}}), at(1, 1, {{1, "abc"}}),
        at(1, 2, {{1, "abc"}}), at(1, 3, {{1, "aXbc"}}), at(1, 5, {{1, "aXbc"}}),
        at(1, 5, {{1, "aXbc"}}), at(1, 1, {{1, "aXbc"}}), at(1, 5, {{1, "aXbc"}})},
       "aXbc"},
      {"BackspaceDeletesBeforeTheCursor",
       {{"abcd"}, {kLeft, kLeft}, {"\b"}, {"\b"}, {"\b"}, {kEnd, "\b"}, {"\r"}},
       {at(1, 5, {{1, "abcd"}}), at(1, 3, {{1, "abcd"}}), at(1, 2, {{1, "acd"}}),
        at(1, 1, {{1, "cd"}}), at(1, 1, {{1, "cd"}}), at(1, 2, {{1, "c"}}), at(1, 2, {{1, "c"}})},
       "c"},
      {"DeleteTakesTheByteUnderTheCursor",
       {{"abcd"}, {kHome}, {kDelete}, {kRight, kDelete}, {"\r"}},
       {at(1, 5, {{1, "abcd"}}), at(1, 1, {{1, "abcd"}}), at(1, 1, {{1, "bcd"}}),
        at(1, 2, {{1, "bd"}}), at(1, 3, {{1, "bd"}})},
       "bd"},
      {"DeleteAtTheEndOnlyBeeps",
       {{"ab"}, {kDelete}, {"\r"}},
       {at(1, 3, {{1, "ab"}}), at(1, 3, {{1, "ab"}}), at(1, 3, {{1, "ab"}})},
       "ab",
       1},
      {"EscapeErasesTheLine",
       {{"abc", kLeft}, {"\x1b"}, {"xy\r"}},
       {at(1, 3, {{1, "abc"}}), at(1, 1), at(1, 3, {{1, "xy"}})},
       "xy"},
      {"TabAtPositionZero",
       {{"\t"}, {"x\r"}},
       {at(1, 9), at(1, 10, {{1, "        x"}})},
       "        x"},
      {"TabAtPositionFive",
       {{"abcde\t"}, {"x\r"}},
       {at(1, 9, {{1, "abcde"}}), at(1, 10, {{1, "abcde   x"}})},
       "abcde   x"},
      {"TabAtPositionEight",
       {{"abcdefgh\t"}, {"x\r"}},
       {at(1, 17, {{1, "abcdefgh"}}), at(1, 18, {{1, "abcdefgh        x"}})},
       "abcdefgh        x"},
      // The tab stops count from the line's start, not from the screen
      // column: after 31 bytes the cursor is in column 1 of the next row,
      // and the next stop is one byte on.
      {"TabAfterAFullRowCountsFromTheLineStart",
       {{a31 + "\t"}, {"x\r"}},
       {at(2, 2, {{1, a31}}), at(2, 3, {{1, a31}, {2, " x"}})},
       a31 + " x"},
      {"TabInsideTheLine",
       {{"abcdef", kHome, kRight, kRight, "\t"}, {"\r"}},
       {at(1, 9, {{1, "ab      cdef"}}), at(1, 13, {{1, "ab      cdef"}})},
       "ab      cdef"},
      {"ThirtyOneBytesWrapToTheNextRow",
       {{a31}, {"b\r"}},
       {at(2, 1, {{1, a31}}), at(2, 2, {{1, a31}, {2, "b"}})},
       a31 + "b"},
      {"LeftCrossesTheStartOfARow",
       {{a31 + "bc"}, {kLeft, kLeft, kLeft}, {"Y"}, {"\r"}},
       {at(2, 3, {{1, a31}, {2, "bc"}}), at(1, 31, {{1, a31}, {2, "bc"}}),
        at(2, 1, {{1, repeat('a', 30) + "Y"}, {2, "abc"}}),
        at(2, 4, {{1, repeat('a', 30) + "Y"}, {2, "abc"}})},
       repeat('a', 30) + "Yabc"},
      {"UpAndDownMoveByAWholeRow",
       {{a31 + repeat('b', 9)}, {kUp}, {kUp}, {"X"}, {kDown}, {kDown}, {"\r"}},
       {at(2, 10, {{1, a31}, {2, repeat('b', 9)}}), at(1, 10, {{1, a31}, {2, repeat('b', 9)}}),
        at(1, 10, {{1, a31}, {2, repeat('b', 9)}}),
        at(1, 11, {{1, repeat('a', 9) + "X" + repeat('a', 21)}, {2, "a" + repeat('b', 9)}}),
        at(2, 11, {{1, repeat('a', 9) + "X" + repeat('a', 21)}, {2, "a" + repeat('b', 9)}}),
        at(2, 11, {{1, repeat('a', 9) + "X" + repeat('a', 21)}, {2, "a" + repeat('b', 9)}}),
        at(2, 11, {{1, repeat('a', 9) + "X" + repeat('a', 21)}, {2, "a" + repeat('b', 9)}})},
       repeat('a', 9) + "X" + repeat('a', 22) + repeat('b', 9)},
      {"UpFromExactlyOneRowInReachesTheLineStart",
       {{a31 + "b", kLeft}, {kUp}, {"\r"}},
       {at(2, 1, {{1, a31}, {2, "b"}}), at(1, 1, {{1, a31}, {2, "b"}}),
        at(2, 2, {{1, a31}, {2, "b"}})},
       a31 + "b"},
      {"KeysWithoutAnEditingRoleChangeNothing",
       {{"ab"}, {kInsert, kF1, kPageUp, kPageDown, kAltF4, kCtrlA}, {Stroke::close()}, {"\r"}},
       {at(1, 3, {{1, "ab"}}), at(1, 3, {{1, "ab"}}), at(1, 3, {{1, "ab"}}), at(1, 3, {{1, "ab"}})},
       "ab"},
      {"CharactersAbove126AreTyped",
       {{character(127), character(0xE9), character(0xFF)}, {"\r"}},
       {at(1, 4, {{1, "\x7F\xE9\xFF"}}), at(1, 4, {{1, "\x7F\xE9\xFF"}})},
       "\x7F\xE9\xFF"},
      {"ThirtyFirstByteOnTheBottomRowScrolls",
       {{repeat('a', 30)}, {"a"}, {"\r"}},
       {at(19, 31, {{18, "mark"}, {19, repeat('a', 30)}}), at(19, 1, {{17, "mark"}, {18, a31}}),
        at(19, 1, {{17, "mark"}, {18, a31}})},
       a31,
       0,
       markRow18AndStartOnTheBottomRow},
      {"InsertingBeforeALineThatEndsInTheCornerScrolls",
       {{b30}, {kHome}, {"X"}, {"Y"}, {"\r"}},
       {at(19, 31, {{18, "mark"}, {19, b30}}), at(19, 1, {{18, "mark"}, {19, b30}}),
        at(19, 2, {{18, "mark"}, {19, "X" + b30}}),
        at(18, 3, {{17, "mark"}, {18, "XY" + repeat('b', 29)}, {19, "b"}}),
        at(19, 2, {{17, "mark"}, {18, "XY" + repeat('b', 29)}, {19, "b"}})},
       "XY" + b30,
       0,
       markRow18AndStartOnTheBottomRow},
      {"EnterInsideALineThatEndsInTheCornerScrolls",
       {{b30}, {kHome}, {"X"}, {"\r"}},
       {at(19, 31, {{18, "mark"}, {19, b30}}), at(19, 1, {{18, "mark"}, {19, b30}}),
        at(19, 2, {{18, "mark"}, {19, "X" + b30}}), at(19, 1, {{17, "mark"}, {18, "X" + b30}})},
       "X" + b30,
       0,
       markRow18AndStartOnTheBottomRow},
      {"DeletingFromALineThatEndsInTheCornerDoesNotScroll",
       {{b30, kHome, "X"}, {kDelete}, {"\r"}},
       {at(19, 2, {{18, "mark"}, {19, "X" + b30}}),
        at(19, 2, {{18, "mark"}, {19, "X" + repeat('b', 29)}}),
        at(19, 31, {{18, "mark"}, {19, "X" + repeat('b', 29)}})},
       "X" + repeat('b', 29),
       0,
       markRow18AndStartOnTheBottomRow},
      {"EscapeOfALineThatEndsInTheCornerDoesNotScroll",
       {{b30, kHome, "X"}, {"\x1b"}, {"\r"}},
       {at(19, 2, {{18, "mark"}, {19, "X" + b30}}), at(19, 1, {{18, "mark"}}),
        at(19, 1, {{18, "mark"}})},
       "",
       0,
       markRow18AndStartOnTheBottomRow},
      {"EndOfALineThatEndsInTheCornerScrolls",
       {{b30, kHome, "X"}, {kEnd}, {"\x1b"}, {"\r"}},
       {at(19, 2, {{18, "mark"}, {19, "X" + b30}}), at(19, 1, {{17, "mark"}, {18, "X" + b30}}),
        at(18, 1, {{17, "mark"}}), at(18, 1, {{17, "mark"}})},
       "",
       0,
       markRow18AndStartOnTheBottomRow},
  };
}

class LineEditorScript : public LineEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditorScript, ShowsEachStep) {
  const EditCase& c = GetParam();
  // An empty function means that no output comes first. Otherwise it runs before the script, so
  // its text and cursor position are already there in the first picture.
  if (c.before) c.before();
  editInSteps(c.groups, c.pictures);
  EXPECT_EQ(result, ErrorCode::Success);
  EXPECT_EQ(storedLine(), c.line);
  EXPECT_EQ(model.beeps().size(), c.beeps);
}

// The lambda hands the case name over as it is, without replacing characters that GoogleTest does
// not accept.
INSTANTIATE_TEST_SUITE_P(LineEditor, LineEditorScript, ::testing::ValuesIn(editCases()),
                         [](const auto& scriptCase) { return std::string(scriptCase.param.name); });

// ---- Single behaviours -------------------------------------------------------------

TEST_F(LineEditorTest, TypedLineIsStoredWithTheCursorBehindIt) {
  // Enter is part of the queued text, so the editor finds the whole line ready and returns without
  // waiting.
  model.typeText("1 2 3\r");
  EXPECT_EQ(lineInput("", false, false), ErrorCode::Success);
  EXPECT_EQ(storedLine(), "1 2 3");
  EXPECT_TRUE(screenShows(model, at(1, 6, {{1, "1 2 3"}})));
  EXPECT_TRUE(model.beeps().empty());
}

TEST_F(LineEditorTest, EnterOnAnEmptyLineStoresItAndMovesNothing) {
  writeText(0, "ab", EndAction::None);
  // The counts are cleared after "ab" has been written, so that the zero expected below speaks of
  // the line input alone.
  model.resetCallCounts();
  model.typeText("\r");
  EXPECT_EQ(lineInput("", false, false), ErrorCode::Success);
  EXPECT_EQ(storedLine(), "");
  EXPECT_TRUE(screenShows(model, at(1, 3, {{1, "ab"}})));
  EXPECT_EQ(model.callCount("WriteConsoleOutputA"), 0u);
}

TEST_F(LineEditorTest, EscapeOnAnEmptyLineWritesNothing) {
  model.resetCallCounts();
  // The first Escape meets a line that is already empty, and the second shows that repeating it
  // makes no difference. Neither may redraw or scroll.
  model.typeText("\x1b\x1b\r");
  EXPECT_EQ(lineInput("", false, false), ErrorCode::Success);
  EXPECT_EQ(model.callCount("WriteConsoleOutputA"), 0u);
  EXPECT_EQ(model.callCount("ScrollConsoleScreenBufferA"), 0u);
  EXPECT_TRUE(screenShows(model, at(1, 1)));
}

TEST_F(LineEditorTest, DeleteAtTheEndBeepsAtOneKilohertzForAQuarterSecond) {
  model.typeText("ab");
  model.typeKey(platform::kGreyDelete);
  model.typeKey(platform::kGreyHome);
  // Backspace at the start of the line also has nothing to delete, but it stays silent. Exactly
  // one beep is expected, the one from Delete.
  model.typeText("\b\r");
  EXPECT_EQ(lineInput("", false, false), ErrorCode::Success);
  const std::vector<platform::BeepRecord> beeps = model.beeps();
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].frequency, 1000u);
  EXPECT_EQ(beeps[0].milliseconds, 250u);
}

TEST_F(LineEditorTest, CursorIsShownWhileEditingAndRestoredAfter) {
  // The zeros leave the cursor where it is: the a typed next still lands in column 1. Just the
  // visibility changes.
  moveCursor(0, 0, CursorVisibility::Hide);
  Picture afterEnter = at(1, 2, {{1, "a"}});
  afterEnter.cursorShown = false;
  // The first picture is taken while the editor waits and must show the cursor. The second is
  // taken after the return and must find it hidden again.
  editInSteps({{"a"}, {"\r"}}, {at(1, 2, {{1, "a"}}), afterEnter});

  model.typeText("b\r");
  // Now the cursor is visible beforehand. It must still be visible afterwards, so the editor has
  // to restore the earlier state and cannot simply hide the cursor.
  moveCursor(0, 0, CursorVisibility::Show);
  lineInput("", false, false);
  EXPECT_TRUE(model.cursorInfo().visible);
}

TEST_F(LineEditorTest, PromptQuestionMarkAndNewline) {
  model.typeText("42\r");
  EXPECT_EQ(lineInput("Value", true, true), ErrorCode::Success);
  EXPECT_EQ(storedLine(), "42");
  // The question mark and a blank follow the prompt, so the typed 42 starts in column 8. After
  // Enter the cursor is at the start of the next row.
  EXPECT_TRUE(screenShows(model, at(2, 1, {{1, "Value? 42"}})));
}

TEST_F(LineEditorTest, ScrollLeftPendingByEarlierOutputHappensFirst) {
  moveCursor(kRows, 1, CursorVisibility::Keep);
  writeText(0, repeat('z', 31), EndAction::None);
  // A full bottom row does not scroll at once: the cursor stays in column 31 and the scroll is put
  // off until something more is written.
  ASSERT_TRUE(screenShows(model, at(19, 31, {{19, repeat('z', 31)}})));
  model.typeText("5\r");
  lineInput("", false, false);
  // The pending scroll has moved the z's to row 18 before the 5 is placed. Without it the 5 would
  // have landed on the full row.
  EXPECT_TRUE(screenShows(model, at(19, 2, {{18, repeat('z', 31)}, {19, "5"}})));
}

TEST_F(LineEditorTest, EachLineReplacesThePreviousEntry) {
  model.typeText("1 2 3\r");
  lineInput("", false, false);
  float value = -1;
  // One of the three fields is read and the 2 and 3 are left over on purpose. The next line must
  // discard them.
  readSingleField(value);
  EXPECT_EQ(value, 1.0f);
  writeNewline(0, EndAction::LineBreak);

  model.typeText("9\r");
  lineInput("", false, false);
  readSingleField(value);
  EXPECT_EQ(value, 9.0f);
  readSingleField(value);
  // The line "9" has no second field, so the reader stores 0. The variable held 9 before, which
  // shows that it was really overwritten.
  EXPECT_EQ(value, 0.0f);
}

// The editor waits on the input handle without a time-out: it sleeps until
// something arrives instead of waking at intervals, never times out (no
// virtual time passes), and goes back to waiting after a wake-up that
// brought no key.
TEST_F(LineEditorTest, WaitsForKeysOnTheInputHandleWithoutATimeOut) {
  int idleCalls = 0;
  model.setIdleHook([&] {
    // The first two calls return without typing anything, which wakes the editor for nothing. It
    // has to go back to waiting both times, and the third call brings the line.
    if (++idleCalls == 3) model.typeText("7\r");
  });
  EXPECT_EQ(lineInput("", false, false), ErrorCode::Success);
  EXPECT_EQ(storedLine(), "7");
  EXPECT_EQ(idleCalls, 3);
  EXPECT_EQ(model.virtualMillis(), 0u);
  EXPECT_EQ(model.callCount("Sleep"), 0u);
}

// ---- Redirected standard input ---------------------------------------------------

platform::ModelConfig redirectedInput() {
  platform::ModelConfig config;
  config.inputIsConsole = false;
  // Two lines of different length show that each line input moves on to the next line of the
  // stream.
  config.standardInput = "5 6 7\n8\n";
  return config;
}

class RedirectedLineInput : public LineEditorTest {
 protected:
  // The configuration has to reach the base constructor, because the model is built there and
  // installed at once.
  RedirectedLineInput() : LineEditorTest(redirectedInput()) {}
};

TEST_F(RedirectedLineInput, WritesNothingAndReadsTheStream) {
  // The fixture's own setup may have called the console, so the counts start from here.
  model.resetCallCounts();
  EXPECT_EQ(lineInput("Prompt", true, true), ErrorCode::Success);
  float perm = 0;
  float cond = 0;
  float freq = 0;
  readSingleField(perm);
  readSingleField(cond);
  readSingleField(freq);
  EXPECT_EQ(perm, 5.0f);
  EXPECT_EQ(cond, 6.0f);
  EXPECT_EQ(freq, 7.0f);

  EXPECT_EQ(lineInput("Prompt", true, true), ErrorCode::Success);
  readSingleField(perm);
  // The 8 stands on the second line of the stream, after the three fields of the first have been
  // used up.
  EXPECT_EQ(perm, 8.0f);

  EXPECT_TRUE(screenShows(model, at(1, 1)));
  // Prompt, question mark and newline were asked for in both calls, yet nothing may appear on the
  // screen or in standard output when the input is redirected.
  EXPECT_EQ(model.callCount("WriteConsoleOutputA"), 0u);
  EXPECT_EQ(model.callCount("WriteFile"), 0u);
  EXPECT_EQ(model.standardOutput(), "");
}

}  // namespace
}  // namespace pelm::console
