// The JSON Lines writer: one object per entry, the keys in their order,
// null where JSON has no number (no result, infinity, NaN).
#include "formats/json_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "format_output.hpp"

namespace pelm::formats {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(JsonWriter, NothingWithoutEntries) {
  // JSON Lines has no enclosing array and no header line, so an empty list of entries must give an
  // empty string, not "[]" or a lone newline.
  const auto writer = makeJsonWriter();
  const WrittenText written = writeResults(*writer, {});
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.diagnostics, "");
}

TEST(JsonWriter, OneObjectPerEntry) {
  // The numbers 1 to 6 passed first to usable and unusable appear nowhere in the expected text.
  // Floats come out shorter than the literals here: 3.67916274f is written as 3.6791627 and 5 has
  // no decimal point. An unusable entry keeps its inputs and gets null for its three results.
  const struct {
    EntryResult result;
    const char* line;
  } cases[] = {
      {usable(1, 15, 5, 10, 0.599170148f, 11.037488f, 3.67916274f),
       R"({"perm":15,"cond_mS_per_m":5,"freq_MHz":10,"usable":true,"loss_ratio":0.59917015,)"
       R"("perm_corrected":11.037488,"cond_corrected_mS_per_m":3.6791627})"
       "\n"},
      {unusable(2, 0, 1, 1),
       R"({"perm":0,"cond_mS_per_m":1,"freq_MHz":1,"usable":false,"loss_ratio":null,)"
       R"("perm_corrected":null,"cond_corrected_mS_per_m":null})"
       "\n"},
      {unusable(3, -5, 0.25f, 0),
       R"({"perm":-5,"cond_mS_per_m":0.25,"freq_MHz":0,"usable":false,"loss_ratio":null,)"
       R"("perm_corrected":null,"cond_corrected_mS_per_m":null})"
       "\n"},
      // Infinity and NaN, read or computed, are null.
      {unusable(4, kNan, -kInf, 1),
       R"({"perm":null,"cond_mS_per_m":null,"freq_MHz":1,"usable":false,"loss_ratio":null,)"
       R"("perm_corrected":null,"cond_corrected_mS_per_m":null})"
       "\n"},
      {usable(5, 1, kInf, 1, kInf, 0, kNan),
       R"({"perm":1,"cond_mS_per_m":null,"freq_MHz":1,"usable":true,"loss_ratio":null,)"
       R"("perm_corrected":0,"cond_corrected_mS_per_m":null})"
       "\n"},
      // Far from 1, the numbers take an exponent: still JSON numbers.
      {usable(6, 3.4028235e38f, 1e-45f, 2e-6f, 1.7014117e38f, 1.17549435e-38f, 1e-45f),
       R"({"perm":3.4028235e38,"cond_mS_per_m":1e-45,"freq_MHz":2e-6,"usable":true,)"
       R"("loss_ratio":1.7014117e38,"perm_corrected":1.1754944e-38,)"
       R"("cond_corrected_mS_per_m":1e-45})"
       "\n"},
  };
  for (const auto& c : cases) {
    // A new writer for each case keeps one case's output from depending on what an earlier case
    // wrote.
    const auto writer = makeJsonWriter();
    const WrittenText written = writeResults(*writer, {c.result});
    EXPECT_EQ(written.out, c.line);
    EXPECT_EQ(written.diagnostics, "");
  }
}

TEST(JsonWriter, LinesFollowTheInputOrder) {
  const auto writer = makeFormatWriter("json");
  // The assertion ends the test on a null writer, because the next statement dereferences it.
  ASSERT_NE(writer, nullptr);
  // The results are computed here instead of written by hand. The frequency of 0 makes the second
  // entry unusable, and it must still take its own line after the first, so that output lines can
  // be matched to input entries by position.
  const WrittenText written =
      writeResults(*writer, {correctEntry(1, {4, 1, 1}), correctEntry(2, {15, 5, 0})});
  EXPECT_EQ(written.out,
            R"({"perm":4,"cond_mS_per_m":1,"freq_MHz":1,"usable":true,"loss_ratio":4.493776,)"
            R"("perm_corrected":0.18873248,"cond_corrected_mS_per_m":0.04718312})"
            "\n"
            R"({"perm":15,"cond_mS_per_m":5,"freq_MHz":0,"usable":false,"loss_ratio":null,)"
            R"("perm_corrected":null,"cond_corrected_mS_per_m":null})"
            "\n");
}

}  // namespace
}  // namespace pelm::formats
