// The CSV writer: a header row, one row per entry, CR LF, the numbers as
// read and the results as their shortest texts, empty cells where an entry
// has no result.
#include "formats/csv_writer.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "format_output.hpp"

namespace pelm::formats {
namespace {

constexpr char kHeader[] =
    "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n";
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(CsvWriter, HeaderRowEvenWithoutEntries) {
  const auto writer = makeCsvWriter();
  const WrittenText written = writeResults(*writer, {});
  EXPECT_EQ(written.out, kHeader);
  EXPECT_EQ(written.diagnostics, "");
}

TEST(CsvWriter, OneRowPerEntry) {
  const struct {
    EntryResult result;
    const char* row;
  } cases[] = {
      {usable(1, 15, 5, 10, 0.599170148f, 11.037488f, 3.67916274f),
       "15,5,10,0.59917015,11.037488,3.6791627\r\n"},
      {usable(2, 4, 1, 1, 4.49377584f, 0.188732475f, 0.0471831188f),
       "4,1,1,4.493776,0.18873248,0.04718312\r\n"},
      // Zero, negative, missing (0) and NaN numbers: the row is kept.
      {unusable(3, 0, 1, 1), "0,1,1,,,\r\n"},
      {unusable(4, -5, 5, 10), "-5,5,10,,,\r\n"},
      {unusable(5, 15, 5, 0), "15,5,0,,,\r\n"},
      {unusable(6, kNan, 1, -kInf), "nan,1,-inf,,,\r\n"},
      // Results that are not finite keep their texts too.
      {usable(7, kInf, 5, 10, 0, kInf, 5), "inf,5,10,0,inf,5\r\n"},
      {usable(8, 1, kInf, 1, kInf, 0, kNan), "1,inf,1,inf,0,nan\r\n"},
      // The limits of binary32, and a subnormal result.
      {usable(9, 3.4028235e38f, 1e-45f, 1e-45f, 1.7014117e38f, 1.17549435e-38f, 1e-45f),
       "3.4028235e38,1e-45,1e-45,1.7014117e38,1.1754944e-38,1e-45\r\n"},
  };
  for (const auto& c : cases) {
    const auto writer = makeCsvWriter();
    const WrittenText written = writeResults(*writer, {c.result});
    EXPECT_EQ(written.out, std::string(kHeader) + c.row) << c.row;
    EXPECT_EQ(written.diagnostics, "");
  }
}

TEST(CsvWriter, RowsFollowTheInputOrder) {
  const auto writer = makeCsvWriter();
  const WrittenText written = writeResults(
      *writer,
      {correctEntry(1, {15, 5, 10}), correctEntry(2, {0, 1, 1}), correctEntry(3, {100, 31, 10})});
  EXPECT_EQ(written.out, std::string(kHeader) +
                             "15,5,10,0.59917015,11.037488,3.6791627\r\n"
                             "0,1,1,,,\r\n"
                             "100,31,10,0.5572282,76.306564,23.655035\r\n");
}

TEST(CsvWriter, ByName) {
  const auto writer = makeFormatWriter("csv");
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(writeResults(*writer, {unusable(1, 0, 0, 0)}).out,
            std::string(kHeader) + "0,0,0,,,\r\n");
}

}  // namespace
}  // namespace pelm::formats
