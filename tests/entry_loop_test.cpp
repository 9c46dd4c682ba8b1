// The whole interactive program on the model console: scripted keys drive
// the real entry loop, and the screen, cursor, colours, beeps and settings
// file are read back.
#include "calc/entry_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/key_queue.hpp"
#include "platform/model/us_layout.hpp"
#include "tests/support/scenario.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm {
namespace {

using platform::Coord;
using test_support::attributeRun;
using test_support::bufferRowsAre;
using test_support::cursorAt;
using test_support::picture;
using test_support::Scenario;
using test_support::screenIs;
using test_support::screenRowsAre;
using test_support::screenShows;
using Rows = std::vector<std::pair<int, std::string>>;

constexpr std::uint16_t kGrey = 7;
constexpr std::uint16_t kGreen = 10;

// The banner's rows, then `entries`.
Rows bannerAnd(const Rows& entries = {}) {
  Rows rows = {
      {1, "Correct Pelm ground parameters"}, {2, "  in 1970 to May 1990 papers"},
      {3, "  excluding generic curves"},     {5, "Enter: perm cond freq"},
      {6, "            mS/m  MHz"},          {8, "Corrected: perm cond"},
  };
  rows.insert(rows.end(), entries.begin(), entries.end());
  return rows;
}

TEST(EntryLoop, BannerAndHeadingsOnAFreshScreen) {
  auto config = test_support::freshConsole();
  config.attributes = 0x1F;  // white on blue: the console's colour at start
  Scenario s(config);
  s.run();
  auto& m = s.model();
  EXPECT_EQ(m.bufferSize(), (Coord{31, 19}));
  EXPECT_TRUE(screenShows(
      m, picture(10, 1, bannerAnd(), {{1, 1, 1, 0x1F}, {8, 1, 11, 0x1F}, {8, 12, 9, kGreen}})));
  EXPECT_EQ(m.title(), " ");
}

TEST(EntryLoop, UsableEntriesShowResultsInGreenFromColumn16) {
  Scenario s;
  s.thenType("15 5 10\r");
  s.thenType("4 1 1\r");
  s.run();
  EXPECT_TRUE(screenShows(
      s.model(),
      picture(12, 1, bannerAnd({{10, "15 5 10        11 3.7 "}, {11, "4 1 1          0.19 0.05 "}}),
              {{10, 1, 7, kGrey}, {10, 16, 7, kGreen}, {11, 16, 10, kGreen}})));
}

TEST(EntryLoop, UnusableEntryShowsOnlyItsText) {
  Scenario s;
  s.thenType("0 5 10\r");
  s.thenType("\r");
  s.thenType("-4 1 1\r");
  s.run();
  EXPECT_TRUE(screenShows(s.model(), picture(13, 1, bannerAnd({{10, "0 5 10"}, {12, "-4 1 1"}}))));
}

TEST(EntryLoop, TypedTextLengthDecidesWhereResultsGo) {
  Scenario s;
  s.thenType("15.0000 5.0 10.\r");        // 15 characters: results right behind
  s.thenType("15 5 10 and some more\r");  // 21: results on the next row
  s.thenType(std::string("15 5 10") + std::string(24, ' ') + "\r");  // exactly 31
  s.thenType(std::string("15") + std::string(30, ' ') + "5 10\r");   // wraps, ends in column 6
  s.run();
  const Rows entries = {
      {10, "15.0000 5.0 10.11 3.7 "}, {11, "15 5 10 and some more"},
      {12, "               11 3.7 "}, {13, "15 5 10"},
      {14, "               11 3.7 "}, {15, "15"},
      {16, " 5 10          11 3.7 "},
  };
  EXPECT_TRUE(screenShows(s.model(), picture(17, 1, bannerAnd(entries))));
}

TEST(EntryLoop, TenthEntryScrollsAndLaterEntriesStayOnTheBottomRow) {
  Scenario s;
  for (int i = 1; i <= 12; ++i) s.thenType("4 1 " + std::to_string(i) + "\r");
  s.run();
  // Entries 10, 11 and 12 were typed on row 19 and each line break scrolled
  // the screen by one row: the first three banner rows are gone.
  const Rows shown = {
      {2, "Enter: perm cond freq"},    {3, "            mS/m  MHz"},
      {5, "Corrected: perm cond"},     {7, "4 1 1          0.19 0.05"},
      {8, "4 1 2          0.66 0.17"}, {9, "4 1 3          1.2 0.31"},
      {10, "4 1 4          1.8 0.44"}, {11, "4 1 5          2.2 0.55"},
      {12, "4 1 6          2.6 0.64"}, {13, "4 1 7          2.8 0.71"},
      {14, "4 1 8          3.0 0.76"}, {15, "4 1 9          3.2 0.80"},
      {16, "4 1 10         3.3 0.83"}, {17, "4 1 11         3.4 0.86"},
      {18, "4 1 12         3.5 0.88"},
  };
  EXPECT_TRUE(screenShows(s.model(), picture(19, 1, shown, {{18, 16, 8, kGreen}})));
}

TEST(EntryLoop, ThirtyOneCharactersOnTheBottomRowThenALineBreak) {
  Scenario s;
  for (int i = 0; i < 9; ++i) s.thenType("\r");  // rows 10 to 18
  s.thenType(std::string("15 5 10") + std::string(24, ' ') + "\r");
  s.run();
  // The 31st byte filled the bottom-right cell: the view scrolled at once and
  // the results went to the new bottom row; the line break scrolled again.
  EXPECT_TRUE(screenRowsAre(s.model(), 17, {"15 5 10", "               11 3.7 ", ""}));
  EXPECT_TRUE(cursorAt(s.model(), 19, 1));
}

// Entries 10 1 1 to 25 1 1, then 78 1 1 typed, on a display of `height` rows.
Scenario& typeSixteenEntriesAndOne(Scenario& s) {
  for (int n = 10; n <= 25; ++n) s.thenType(std::to_string(n) + " 1 1\r");
  s.thenType("78 1 1");
  s.run();
  return s;
}

platform::ModelConfig displayOfRows(int height) {
  auto config = test_support::freshConsole();
  config.window = {0, 0, 79, static_cast<std::int16_t>(height - 1)};
  config.largestWindow = {80, static_cast<std::int16_t>(height)};
  return config;
}

// A display of 1 to 19 rows: the window shows the bottom of the 31 x 19
// buffer once the entries reach it, and every entry stays whole on its own
// row. The buffer holds the same rows whatever the display's height.
TEST(EntryLoop, EveryDisplayHeightKeepsEachEntryOnItsOwnRow) {
  const std::vector<std::string> kBuffer = {
      "Corrected: perm cond",
      "",
      "10 1 1         2.4 0.24",
      "11 1 1         3.0 0.27",
      "12 1 1         3.7 0.31",
      "13 1 1         4.5 0.34",
      "14 1 1         5.3 0.38",
      "15 1 1         6.2 0.41",
      "16 1 1         7.1 0.44",
      "17 1 1         8.0 0.47",
      "18 1 1         9.0 0.50",
      "19 1 1         10 0.53",
      "20 1 1         11 0.55",
      "21 1 1         12 0.58",
      "22 1 1         13 0.60",
      "23 1 1         14 0.62",
      "24 1 1         15 0.64",
      "25 1 1         16 0.66",
      "78 1 1",
  };
  for (int height = 1; height <= 19; ++height) {
    SCOPED_TRACE("display of " + std::to_string(height) + " rows");
    Scenario s(displayOfRows(height));
    auto& m = typeSixteenEntriesAndOne(s).model();
    EXPECT_TRUE(bufferRowsAre(m, 0, kBuffer));
    EXPECT_EQ(m.window(), (platform::SmallRect{0, static_cast<std::int16_t>(19 - height), 30, 18}));
    EXPECT_EQ(m.cursorPosition(), (Coord{6, 18}));
  }
}

// The editing keys on a short display whose window has moved down the
// buffer: Backspace, Home and Delete act on the entry's own row.
TEST(EntryLoop, EditingKeysWorkAfterTheWindowMovedDown) {
  Scenario s(displayOfRows(15));
  for (int n = 10; n <= 25; ++n) s.thenType(std::to_string(n) + " 1 1\r");
  s.thenType("x8 1 2\b1");
  s.then([](platform::ModelConsole& m) {
    m.typeKey(platform::kGreyHome);
    m.typeKey(platform::kGreyDelete);
    m.typeText("7\r");
  });
  s.run();
  auto& m = s.model();
  EXPECT_TRUE(bufferRowsAre(m, 16, {"25 1 1         16 0.66", "78 1 1         74 0.95", ""}));
  EXPECT_EQ(m.cursorPosition(), (Coord{0, 18}));
}

// A paste of 702 keys, more than the key ring holds: every key arrives, so
// the entry is 15 5 10 followed by nines and gives 15 5 10's results.
TEST(EntryLoop, PasteLongerThanTheKeyRingLosesNothing) {
  std::string paste = "15 5 10";
  while (paste.size() < 701) paste += " 9";
  Scenario s;
  s.then([&paste](platform::ModelConsole& m) { m.typeText(paste + "\r"); });
  s.run();
  auto& m = s.model();
  // 701 characters fill 22 rows and 19 cells of a 23rd, past column 16:
  // the results go to the row below.
  EXPECT_TRUE(screenRowsAre(
      m, 16, {paste.substr(31 * 21, 31), paste.substr(31 * 22), "               11 3.7 "}));
  EXPECT_TRUE(attributeRun(m, 18, 16, 7, kGreen));
}

// A display of one row shows each entry with its results until the next
// key, then the row the key is typed on; an entry typed past column 15
// shows its results on the next row.
TEST(EntryLoop, OneRowDisplayShowsEachEntryAndItsResultsUntilTheNextKey) {
  Scenario s(displayOfRows(1));
  s.thenType("15 5 10\r");
  s.then([](platform::ModelConsole& m) {
    EXPECT_TRUE(screenIs(m, {"15 5 10        11 3.7"}));
    EXPECT_TRUE(attributeRun(m, 1, 16, 7, kGreen));
    m.typeText("4");
  });
  s.then([](platform::ModelConsole& m) {
    EXPECT_TRUE(screenIs(m, {"4"}));
    EXPECT_TRUE(cursorAt(m, 1, 2));
    m.typeText(" 1 1\r0 0 0\r");
  });
  s.then([](platform::ModelConsole& m) {
    EXPECT_TRUE(screenIs(m, {"0 0 0"})) << "an unusable entry: its text alone";
    m.typeText("15 5 10 and some more\r");
  });
  s.run();
  auto& m = s.model();
  EXPECT_TRUE(screenIs(m, {"               11 3.7"}));
  EXPECT_TRUE(bufferRowsAre(
      m, 7,
      {"Corrected: perm cond", "", "15 5 10        11 3.7", "4 1 1          0.19 0.05", "0 0 0",
       "15 5 10 and some more", "               11 3.7", ""}));
}

TEST(EntryLoop, AltKeypadNumberTypesItsCharacter) {
  Scenario s;
  s.then([](platform::ModelConsole& m) {
    using namespace platform;
    const std::uint32_t alt = kLeftAltPressed | kNumLockOn;
    m.pushInput({kKeyEvent, {kTrue, 1, 0x12, 0x38, 0, alt}});  // Alt down
    m.pushInput({kKeyEvent, {kTrue, 1, 0x66, 0x4D, 0, alt}});  // keypad 6
    m.pushInput({kKeyEvent, {kFalse, 1, 0x66, 0x4D, 0, alt}});
    m.pushInput({kKeyEvent, {kTrue, 1, 0x65, 0x4C, 0, alt}});  // keypad 5
    m.pushInput({kKeyEvent, {kFalse, 1, 0x65, 0x4C, 0, alt}});
    m.pushInput({kKeyEvent, {kFalse, 1, 0x12, 0x38, 0, kNumLockOn}});  // Alt up
  });
  s.run();
  EXPECT_TRUE(screenRowsAre(s.model(), 10, {"A"}));
  EXPECT_TRUE(cursorAt(s.model(), 10, 2));
}

TEST(EntryLoop, CtrlCWhileTypingSavesThePositionAndEnds) {
  Scenario s;
  s.thenType("15 5");
  s.then([](platform::ModelConsole& m) {
    m.setWindowRectPixels({120, 64, 400, 384});
    m.raiseControlEvent(platform::kCtrlCEvent);
  });
  s.run();
  EXPECT_TRUE(s.model().processEnded());
  EXPECT_EQ(s.settingsBytes(), (std::vector<std::uint8_t>{120, 0, 64, 0}));
  EXPECT_TRUE(screenRowsAre(s.model(), 10, {"15 5"}));
}

TEST(EntryLoop, CloseEventSavesThePositionAndStoresTheCloseKey) {
  Scenario s;
  console::KeyCode queued = console::kNoKey;
  s.then([&queued](platform::ModelConsole& m) {
    m.setWindowRectPixels({-20, 5, 260, 325});
    m.raiseControlEvent(platform::kCtrlCloseEvent);
    queued = console::peekKeyCode();
  });
  s.run();
  EXPECT_TRUE(s.model().processEnded());
  EXPECT_EQ(queued, console::kCloseKey);
  EXPECT_EQ(s.settingsBytes(), (std::vector<std::uint8_t>{0xEC, 0xFF, 5, 0}));
}

}  // namespace
}  // namespace pelm
