// Sessions typed on the console while standard output is a file or a pipe:
// the record the stream receives (one clean line per entry, as a batch run
// writes it), and the line-by-line session of a console without a screen,
// a terminal that cannot address the cursor.
#include "console/entry_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/output_failure.hpp"
#include "platform/model/us_layout.hpp"
#include "tests/support/scenario.hpp"
#include "tests/support/screen_picture.hpp"

namespace pelm {
namespace {

using test_support::Scenario;
using test_support::screenRowsAre;

const std::string kBanner =
    "Correct Pelm ground parameters\r\n  in 1970 to May 1990 papers\r\n"
    "  excluding generic curves\r\n\r\nEnter: perm cond freq\r\n"
    "            mS/m  MHz\r\n\r\nCorrected: perm cond\r\n\r\n";

platform::ModelConfig keysAndAStream() {
  auto config = test_support::freshConsole();
  config.outputIsConsole = false;
  return config;
}

platform::ModelConfig keysWithoutAScreen() {
  auto config = keysAndAStream();
  config.hasScreen = false;
  return config;
}

// "15 5 10" Enter, then "15 5 1", Left, Backspace, Enter: the entries
// computed are "15 5 10" and "15 51".
void typeTheEditedSession(Scenario& s) {
  s.thenType("15 5 10\r");
  s.then([](platform::ModelConsole& m) {
    m.typeText("15 5 1");
    m.typeKey(platform::kGreyLeft);
    m.typeText("\b\r");
  });
}

TEST(EntryRecord, StreamGetsEachEntrysFinalTextAndResults) {
  Scenario s(keysAndAStream());
  typeTheEditedSession(s);
  s.run();
  EXPECT_EQ(s.model().standardOutput(), kBanner + "15 5 10        11 3.7 \r\n15 51\r\n");
  // The console shows the calculator as it does with output on it.
  EXPECT_TRUE(screenRowsAre(s.model(), 10, {"15 5 10        11 3.7 ", "15 51", ""}));
}

TEST(EntryRecord, TextReachingTheResultsColumnIsFollowedByOneSpace) {
  Scenario s(keysAndAStream());
  s.thenType("15.0000 5.0 10.\r");        // 15 characters: column 16 is next
  s.thenType("15 5 10 and some more\r");  // 21: the screen puts the results below
  s.thenType("\t4 1 1\r");                // a Tab is spaces in the text
  s.run();
  EXPECT_EQ(s.model().standardOutput(), kBanner +
                                            "15.0000 5.0 10. 11 3.7 \r\n"
                                            "15 5 10 and some more 11 3.7 \r\n"
                                            "        4 1 1  0.19 0.05 \r\n");
}

// The record reads like a batch result: the same banner, and each line the
// batch line of the same entry with the entry's text and the spaces to the
// results' column in front.
TEST(EntryRecord, RecordIsTheBatchOutputWithTheEntriesText) {
  const std::vector<std::string> entries = {
      "15 5 10", "4 1 1", "0 5 10", "80 3000 1000", "1e30 1 1", "&H1F 1d2 0.5", "15 5", "",
  };
  std::string typed;
  for (const auto& entry : entries) typed += entry + "\r";
  Scenario session(keysAndAStream());
  session.thenType(typed);
  session.run();

  std::string input;
  for (const auto& entry : entries) input += entry + "\n";
  auto config = test_support::freshConsole();
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.standardInput = input;
  std::string batch;
  {
    Scenario run(config);
    EXPECT_EQ(run.run(), 0);
    batch = run.model().standardOutput();
  }
  ASSERT_EQ(batch.compare(0, kBanner.size(), kBanner), 0);
  // Entries of one or two numbers take the next entry's numbers in a batch
  // run: the comparison stops at the first of them.
  std::string expected = kBanner;
  std::size_t at = kBanner.size();
  for (const auto& entry : entries) {
    if (entry == "15 5") break;
    const std::size_t end = batch.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string results = batch.substr(at, end - at);
    at = end + 2;
    expected += entry;
    if (!results.empty()) {
      expected +=
          std::string(
              static_cast<std::size_t>(console::spacesToColumn(static_cast<int>(entry.size()), 16)),
              ' ') +
          results;
    }
    expected += "\r\n";
  }
  EXPECT_EQ(session.model().standardOutput().substr(0, expected.size()), expected);
  EXPECT_NE(expected.find("80 3000 1000   55 %2063 \r\n"), std::string::npos) << expected;
}

TEST(EntryRecord, RefusedStreamEndsTheRunWithOneLine) {
  auto config = keysAndAStream();
  config.outputError = 28;  // ENOSPC, "error 28" on the model
  Scenario s(config);
  s.thenType("15 5 10\r");
  s.run();
  EXPECT_TRUE(s.model().processEnded());
  EXPECT_EQ(s.model().exitCode(), static_cast<std::uint32_t>(console::kOutputFailureStatus));
  EXPECT_EQ(s.model().standardError(), "pelm: cannot write the results: error 28\n");
}

// A console without a screen: the banner once, each key's change echoed
// with characters and backspaces, the results after spaces on the same
// line; nothing is drawn as cells.
TEST(EntryRecord, WithoutAScreenTheSessionRunsLineByLine) {
  Scenario s(keysWithoutAScreen());
  typeTheEditedSession(s);
  s.then([](platform::ModelConsole& m) {
    m.typeText("4 1 1");
    m.typeKey(platform::kGreyHome);
    m.typeText(
        "\x1b"
        "0 1 1");
    m.typeKey(platform::kGreyEnd);
    m.typeKey(platform::kGreyDelete);  // at the end: a beep
    m.typeText("\r");
  });
  s.run();
  EXPECT_EQ(s.model().standardOutput(), kBanner +
                                            "15 5 10        11 3.7 \r\n"
                                            "15 5 1\b\b1 \b\b1\r\n"
                                            "4 1 1\b\b\b\b\b     \b\b\b\b\b0 1 1\r\n");
  EXPECT_EQ(s.model().beeps().size(), 1u);
  for (const char* call :
       {"WriteConsoleOutputA", "ScrollConsoleScreenBufferA", "FillConsoleOutputCharacterA"}) {
    EXPECT_EQ(s.model().callCount(call), 0u) << call;
  }
}

// The same terminal with output redirected: it shows the lines as they are
// typed, and the stream gets the record, as with a screen.
TEST(EntryRecord, WithoutAScreenAndOutputRedirectedTheTerminalShowsTheLines) {
  auto config = keysWithoutAScreen();
  config.hasLineTerminal = true;
  Scenario s(config);
  typeTheEditedSession(s);
  s.run();
  EXPECT_EQ(s.model().terminalOutput(), kBanner +
                                            "15 5 10        11 3.7 \r\n"
                                            "15 5 1\b\b1 \b\b1\r\n");
  EXPECT_EQ(s.model().standardOutput(), kBanner + "15 5 10        11 3.7 \r\n15 51\r\n");
}

TEST(EntryRecord, SpacesToColumnHeaderExamples) {
  EXPECT_EQ(console::spacesToColumn(7, 16), 8);
  EXPECT_EQ(console::spacesToColumn(15, 16), 1);
  EXPECT_EQ(console::spacesToColumn(21, 16), 1);
  EXPECT_EQ(console::spacesToColumn(0, 16), 15);
  EXPECT_EQ(console::spacesToColumn(14, 16), 1);
  EXPECT_EQ(console::spacesToColumn(0, 1), 0);
}

}  // namespace
}  // namespace pelm
