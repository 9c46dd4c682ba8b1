// The NEC writer: a GN card per usable entry with the conductivity in S/m
// (the mS/m text with its point moved), and for any other entry a line for
// the user instead of a card.
#include "formats/nec_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "format_output.hpp"

namespace pelm::formats {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// An empty run leaves both streams empty, so the writer adds no header or closing card of its own.
TEST(NecWriter, NothingWithoutEntries) {
  const auto writer = makeNecWriter();
  const WrittenText written = writeResults(*writer, {});
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.diagnostics, "");
}

TEST(NecWriter, OneCardPerUsableEntry) {
  const struct {
    EntryResult result;
    const char* card;
  } cases[] = {
      {usable(1, 15, 5, 10, 0.599170148f, 11.037488f, 3.67916274f),
       "GN 2 0 0 0 11.037488 0.0036791627\n"},
      {usable(2, 4, 1, 1, 4.49377584f, 0.188732475f, 0.0471831188f),
       "GN 2 0 0 0 0.18873248 0.00004718312\n"},
      {usable(3, 80, 5000, 0.001f, 1, 40, 2500), "GN 2 0 0 0 40 2.5\n"},
      // Below 1e-5 S/m and from 1e16 S/m on, the exponent notation.
      {usable(4, 10, 0.005f, 1, 1e-5f, 10, 0.005f), "GN 2 0 0 0 10 5e-6\n"},
      {usable(5, 1, 1e19f, 1, 1e30f, 1e-45f, 1e19f), "GN 2 0 0 0 1e-45 1e16\n"},
      {usable(6, 1, 1, 1, 1, 0, 0), "GN 2 0 0 0 0 0\n"},
  };
  for (const auto& c : cases) {
    const auto writer = makeNecWriter();
    const WrittenText written = writeResults(*writer, {c.result});
    EXPECT_EQ(written.out, c.card);
    EXPECT_EQ(written.diagnostics, "");
  }
}

// An infinite input counts as positive, so it passes the first check and is caught by the second,
// on the corrected values. One bad corrected value is enough. The line repeats the entry as
// published, not as corrected, and the largest 64-bit entry number prints in full.
TEST(NecWriter, NoCardAndALineForAnEntryWithoutOne) {
  const struct {
    EntryResult result;
    const char* line;
  } cases[] = {
      {unusable(3, 0, 1, 1),
       "pelm: entry 3 (0 1 1) gives no ground card: it needs three positive numbers\n"},
      {unusable(12, 15, -5, 0.5f),
       "pelm: entry 12 (15 -5 0.5) gives no ground card: it needs three positive numbers\n"},
      {unusable(18446744073709551615U, kNan, 1e-7f, -kInf),
       "pelm: entry 18446744073709551615 (nan 1e-7 -inf) gives no ground card: it needs three "
       "positive numbers\n"},
      {usable(4, kInf, 5, 10, 0, kInf, 5),
       "pelm: entry 4 (inf 5 10) gives no ground card: a corrected value is not finite\n"},
      {usable(5, 1, kInf, 1, kInf, 0, kNan),
       "pelm: entry 5 (1 inf 1) gives no ground card: a corrected value is not finite\n"},
  };
  for (const auto& c : cases) {
    const auto writer = makeNecWriter();
    const WrittenText written = writeResults(*writer, {c.result});
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.diagnostics, c.line);
  }
}

TEST(NecWriter, CardsFollowTheInputOrder) {
  const auto writer = makeFormatWriter("nec");
  // Stops the test here if the name finds no writer, since the next statement dereferences it.
  ASSERT_NE(writer, nullptr);
  const WrittenText written = writeResults(
      *writer,
      {correctEntry(1, {15, 5, 10}), correctEntry(2, {0, 1, 1}), correctEntry(3, {4, 1, 1})});
  // The refused entry 2 leaves no gap: the second card belongs to entry 3.
  EXPECT_EQ(written.out,
            "GN 2 0 0 0 11.037488 0.0036791627\n"
            "GN 2 0 0 0 0.18873248 0.00004718312\n");
  EXPECT_EQ(written.diagnostics,
            "pelm: entry 2 (0 1 1) gives no ground card: it needs three positive numbers\n");
}

}  // namespace
}  // namespace pelm::formats
