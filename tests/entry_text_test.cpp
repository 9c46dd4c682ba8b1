// Entries read from text without a console: the calculator's line and the
// batch stream, as the header tells them. That the console's field reader
// reads the same entries is checked in field_reader_test.cpp.
#include "numbers/entry_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pelm::numbers {
namespace {

std::vector<float> flat(const std::vector<Entry>& entries) {
  std::vector<float> values;
  for (const Entry& e : entries) values.insert(values.end(), {e.perm, e.cond, e.freq});
  return values;
}

TEST(EntryText, LinesGiveTheirFirstThreeFields) {
  const struct {
    const char* line;
    std::vector<float> values;
  } cases[] = {
      {"15 5 10", {15, 5, 10}},          {"15,,10 9", {15, 0, 10}},  {"", {0, 0, 0}},
      {"1d2 &H1F 0x1A.", {100, 31, 26}}, {"\"1 2\" 3 4", {1, 3, 4}}, {"4 1", {4, 1, 0}},
  };
  for (const auto& c : cases) {
    const Entry entry = readLineEntry(c.line);
    EXPECT_EQ((std::vector<float>{entry.perm, entry.cond, entry.freq}), c.values) << c.line;
  }
}

TEST(EntryText, AStreamTakesThreeNumbersToAnEntryWhateverTheLineBreaks) {
  const struct {
    const char* text;
    std::vector<float> values;  // three to an entry
  } cases[] = {
      {"15 5 10\n4 1 1\n", {15, 5, 10, 4, 1, 1}},
      {"15 5 10 4\n1 1\n", {15, 5, 10, 4, 1, 1}},
      {"15 5\n10\n", {15, 5, 10}},
      {"15 5 10\n\n", {15, 5, 10, 0, 0, 0}},        // an empty last line is one more entry
      {"15 5 10 \r\n4 1 1", {15, 5, 10, 4, 1, 1}},  // blanks and a line end go with the entry
      {"1\r2\r3\r4\r5\r6", {1, 2, 3, 4, 5, 6}},
      {"15 5", {15, 5, 0}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flat(readEntries(c.text)), c.values) << c.text;
  }
}

TEST(EntryText, AFieldLongerThanTheLimitGoesOnAsTheNextField) {
  const std::vector<Entry> entries = readEntries(std::string(70, '1') + " 2\n");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].perm, std::numeric_limits<float>::infinity());
  EXPECT_EQ(entries[0].cond, 111.0f);
  EXPECT_EQ(entries[0].freq, 2.0f);
}

TEST(EntryText, AReaderOverTextBytesStopsWithNothingLeft) {
  TextBytes bytes("7 8 9 ");
  EntryReader<TextBytes> reader(bytes);
  Entry entry;
  ASSERT_TRUE(reader.next(entry));
  EXPECT_EQ(entry.freq, 9.0f);
  EXPECT_TRUE(bytes.atEnd());
  EXPECT_EQ(bytes.position(), 6u);
  EXPECT_FALSE(reader.next(entry));
}

}  // namespace
}  // namespace pelm::numbers
